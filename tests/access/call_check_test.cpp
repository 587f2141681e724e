// The whole call check with this program's tables and the host's nine groups.

#include <gtest/gtest.h>

#include "context/access/access_authority.hpp"
#include "context/access/call_check.hpp"
#include "tests/access/shell_groups_fixture.hpp"

namespace veltanor {
namespace {

// The invoke key the CallCheck below is built with. check_cases always sends exactly this key, so
// the key test never decides those outcomes; WrongInvokeKeyIsDropped varies it.
constexpr std::string_view key = "8f1c-invoke-key";
// Default origin of every Case; CallerContext.LocalOrRemote shows that LocalOrigins{} counts it as
// local content.
constexpr std::string_view host_origin = "veltanor://veltanor.localhost";

// One call and the outcome it should get. Fields left out give a call from window and web view
// "main" at the host origin that dispatches with an empty error, so a case spells out only what it
// changes.
struct Case {
    const char* name;
    std::string_view command;
    std::string_view origin = host_origin;
    std::string_view window = "main";
    std::string_view webview = "main";
    CallVerdict verdict = CallVerdict::dispatch;
    std::string error = "";
};

// Sends each case through check.check with the shared key and compares both verdict and error
// text, tagging any failure with the case name. Verdicts are compared as ints, so a mismatch
// prints two numbers.
void check_cases(const CallCheck& check, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        CallCheckResult result = check.check({c.command, key, c.origin, c.window, c.webview});
        EXPECT_EQ(static_cast<int>(result.verdict), static_cast<int>(c.verdict)) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
    }
}

// The program's own tables: built-in manifests and access list, the host's groups from
// shell_groups and a default LocalOrigins. check is built from authority and groups, so it must
// stay declared after them to be initialised after them.
class CallCheckWithTheseTables : public ::testing::Test {
protected:
    AccessAuthority authority = new_access_authority(builtin_manifests(), builtin_access_list());
    CommandGroupRegistry groups = testing::shell_groups();
    CallCheck check{authority, groups, LocalOrigins{}, std::string(key)};
};

// The cases together show the order of the check: the access list decides first; only a granted
// call then goes to the group registry.
TEST_F(CallCheckWithTheseTables, Outcomes) {
    const auto refused = CallVerdict::refused;
    // A refusal's error holds the whole command text. A granted call whose group is not registered
    // ("tray") gives plugin_not_found; a group that lacks the command gives command_not_found with
    // only the part after "|". Labels, group and command are compared exactly, case included. An
    // application command such as "greet" is not checked against the access list when local and is
    // refused when remote. "plugin:channel|fetch" dispatches from any origin and label, even empty
    // ones, but not with text after it.
    check_cases(check, {
        {"granted, served by the host", "plugin:window|title"},
        {"granted from a page path", "plugin:path|join", "veltanor://veltanor.localhost/development/index.html"},
        {"in the manifest, not in the default set", "plugin:window|set_title", host_origin, "main", "main", refused,
         "Command plugin:window|set_title not allowed by ACL"},
        {"log's own default set is not granted", "plugin:log|log", host_origin, "main", "main", refused,
         "Command plugin:log|log not allowed by ACL"},
        {"label in other case", "plugin:window|title", host_origin, "Main", "Main", refused,
         "Command plugin:window|title not allowed by ACL"},
        {"label with characters added", "plugin:window|title", host_origin, "main2", "main2", refused,
         "Command plugin:window|title not allowed by ACL"},
        {"label with a leading blank", "plugin:window|title", host_origin, " main", "main", refused,
         "Command plugin:window|title not allowed by ACL"},
        {"remote content", "plugin:window|title", "https://example.org", "main", "main", refused,
         "Command plugin:window|title not allowed by ACL"},
        {"remote look-alike host", "plugin:window|title", "https://veltanor.localhost.example.org", "main", "main",
         refused, "Command plugin:window|title not allowed by ACL"},
        {"upper-case letter in the key", "plugin:window|Title", host_origin, "main", "main", refused,
         "Command plugin:window|Title not allowed by ACL"},
        {"upper-case group", "plugin:Window|title", host_origin, "main", "main", refused,
         "Command plugin:Window|title not allowed by ACL"},
        {"trailing |x", "plugin:window|title|x", host_origin, "main", "main", refused,
         "Command plugin:window|title|x not allowed by ACL"},
        {"bare prefix", "plugin:", host_origin, "main", "main", refused, "Command plugin: not allowed by ACL"},
        {"granted, group not registered", "plugin:tray|new", host_origin, "main", "main",
         CallVerdict::plugin_not_found, "plugin tray not found"},
        {"granted, not implemented (window)", "plugin:window|activity_name", host_origin, "main", "main",
         CallVerdict::command_not_found, "Command activity_name not found"},
        {"granted, not implemented (scene)", "plugin:window|scene_identifier", host_origin, "main", "main",
         CallVerdict::command_not_found, "Command scene_identifier not found"},
        {"granted, not implemented (webview)", "plugin:webview|internal_toggle_devtools", host_origin, "main", "main",
         CallVerdict::command_not_found, "Command internal_toggle_devtools not found"},
        {"application command, local", "greet", host_origin, "main", "main", CallVerdict::command_not_found,
         "Command greet not found"},
        {"application command, other window, local", "greet", host_origin, "other", "other",
         CallVerdict::command_not_found, "Command greet not found"},
        {"application command, remote", "greet", "https://example.org", "main", "main", refused,
         "Command greet not allowed by ACL"},
        {"fetch, local", "plugin:channel|fetch"},
        {"fetch, remote, another window", "plugin:channel|fetch", "https://example.org", "popup", "popup"},
        {"fetch, no origin at all", "plugin:channel|fetch", "", "", ""},
        {"fetch with more text is no fetch", "plugin:channel|fetch|x", host_origin, "main", "main", refused,
         "Command plugin:channel|fetch|x not allowed by ACL"},
    });
}

// On dispatch the command text is split at "|" after "plugin:": "plugin:window|title" gives group
// "window" and command "title".
TEST_F(CallCheckWithTheseTables, DispatchNamesGroupCommandAndGrants) {
    CallCheckResult result = check.check({"plugin:window|title", key, host_origin, "main", "main"});
    EXPECT_EQ(result.group, "window");
    EXPECT_EQ(result.command, "title");
    ASSERT_EQ(result.grants.size(), 1u);
    // The grant is compared by address, so the result points into the authority's own table rather
    // than holding a copy.
    EXPECT_EQ(result.grants[0], &authority.allowed().at("plugin:window|title")[0]);

    // Fetch from a remote origin and a window "x" that no grant names still dispatches, and with
    // no grants at all.
    CallCheckResult fetch = check.check({"plugin:channel|fetch", key, "https://example.org", "x", "x"});
    EXPECT_EQ(fetch.verdict, CallVerdict::dispatch);
    EXPECT_EQ(fetch.group, "channel");
    EXPECT_TRUE(fetch.grants.empty());
}

// A key that is empty, one character short or followed by a blank gives dropped: unlike a refusal,
// no error text and no grants. The key must match exactly.
TEST_F(CallCheckWithTheseTables, WrongInvokeKeyIsDropped) {
    for (std::string_view wrong : {std::string_view(""), std::string_view("8f1c-invoke-ke"),
                                   std::string_view("8f1c-invoke-key ")}) {
        CallCheckResult result = check.check({"plugin:window|title", wrong, host_origin, "main", "main"});
        EXPECT_EQ(result.verdict, CallVerdict::dropped);
        EXPECT_TRUE(result.error.empty());
        EXPECT_TRUE(result.grants.empty());
    }
}

// Tables this program does not have: a deny entry, a remote grant, web-view
// patterns and checked application commands.
ResolvedCommand grant(CallContext context, std::vector<std::string> windows, std::vector<std::string> webviews = {}) {
    // Builds one grant: the given caller context, one window pattern per window text and one
    // web-view pattern per web-view text, and no scope.
    ResolvedCommand command;
    command.context = std::move(context);
    for (const auto& w : windows) command.window_patterns.emplace_back(w);
    for (const auto& w : webviews) command.webview_patterns.emplace_back(w);
    return command;
}

// Adds to the built-in list what it lacks and checks each addition through the same call check.
TEST(CallCheckWithOtherTables, DenyRemoteWebViewAndApplicationCommands) {
    ResolvedAccessList list = builtin_access_list();
    // Denies "plugin:window|title", which the built-in list allows, for local content in every
    // window ("*"); the first case shows the deny wins over the allow.
    list.denied["plugin:window|title"].push_back(grant(LocalContent{}, {"*"}));
    auto pattern = std::make_shared<const WildcardPattern>("https://*.example.org");
    // A second grant on a key that already has a local one: remote content from any https
    // subdomain of example.org, window "main".
    list.allowed["plugin:path|normalize"].push_back(
        grant(RemoteContent{pattern, "https://*.example.org"}, {"main"}));
    // Replaces the built-in grant for "plugin:event|emit" with one that names window "main" and
    // web views matching "side-*".
    list.allowed["plugin:event|emit"] = {grant(LocalContent{}, {"main"}, {"side-*"})};
    // With this set, an application command needs a grant too, so a local "greet" is refused
    // instead of reaching command_not_found.
    list.checks_app_commands = true;
    AccessAuthority authority = new_access_authority(builtin_manifests(), std::move(list));
    CommandGroupRegistry groups = testing::shell_groups();
    CallCheck check{authority, groups, LocalOrigins{}, std::string(key)};

    const auto refused = CallVerdict::refused;
    // "deny is local only" shows the deny touches just its own key: another window command still
    // dispatches. For emit, window "other" with web view "side-1" dispatches because the web-view
    // pattern matches; window "other" with web view "main" matches neither pattern.
    check_cases(check, {
        {"denied although allowed", "plugin:window|title", host_origin, "main", "main", refused,
         "Command plugin:window|title not allowed by ACL"},
        {"deny is local only", "plugin:window|inner_size"},
        {"remote grant, matching origin", "plugin:path|normalize", "https://a.example.org"},
        {"remote grant, local grant still there", "plugin:path|normalize"},
        {"remote grant, other origin", "plugin:path|normalize", "https://example.com", "main", "main", refused,
         "Command plugin:path|normalize not allowed by ACL"},
        {"web-view pattern matches another window", "plugin:event|emit", host_origin, "other", "side-1"},
        {"neither pattern matches", "plugin:event|emit", host_origin, "other", "main", refused,
         "Command plugin:event|emit not allowed by ACL"},
        {"checked application command, local", "greet", host_origin, "main", "main", refused,
         "Command greet not allowed by ACL"},
    });
    // Both grants of a key are returned, in stored order, when both match.
    auto both = authority.match_grants("plugin:path|normalize", "main", "main", LocalContent{});
    // A local caller matches only the local grant of "plugin:path|normalize", so one grant comes
    // back.
    EXPECT_EQ(both.size(), 1u);
    auto remote = authority.match_grants("plugin:path|normalize", "main", "main",
                                         RemoteCaller{"https://b.example.org"});
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RemoteContent>(remote[0]->context));
}

// With a default LocalOrigins only the host origin counts as local. The cases show that scheme and
// host compare without case, and that path, query and user part are ignored. Any port, another
// host, another scheme, a look-alike host suffix, a missing "//", an empty host or an IPv6 host
// make the caller remote.
TEST(CallerContext, LocalOrRemote) {
    const LocalOrigins origins;  // veltanor://veltanor.localhost, scheme "veltanor" registered
    struct OriginCase {
        const char* origin;
        bool local;
    };
    const OriginCase cases[] = {
        {"veltanor://veltanor.localhost", true},
        {"veltanor://veltanor.localhost/", true},
        {"VELTANOR://Veltanor.LocalHost", true},
        {"veltanor://veltanor.localhost/development/module1.html?x=1", true},
        {"veltanor://user@veltanor.localhost", true},
        {"veltanor://veltanor.localhost:/", true},  // an empty port is no port
        {"veltanor://veltanor.localhost:99", false},  // the host's scheme has no port
        {"veltanor://veltanor.localhost:99/development/index.html", false},
        {"veltanor://other.localhost", false},  // "other" is no registered scheme
        {"http://veltanor.localhost", false},
        {"https://veltanor.localhost", false},
        {"veltanor://veltanor.localhost.evil.org", false},
        {"veltanor://localhost", false},
        {"https://example.org", false},
        {"http://127.0.0.1:8080", false},
        {"null", false},
        {"", false},
        {"veltanor:veltanor.localhost", false},
        {"veltanor://", false},
        {"veltanor://[::1]", false},
    };
    for (const auto& c : cases) {
        CallerContext context = caller_context_for(c.origin, origins);
        EXPECT_EQ(std::holds_alternative<LocalContent>(context), c.local) << c.origin;
        if (!c.local) {
            // A remote context keeps the origin text exactly as it was given.
            EXPECT_EQ(std::get<RemoteCaller>(context).origin_url, c.origin);
        }
    }
}

TEST(CallerContext, StartAddressAndRegisteredSchemes) {
    LocalOrigins origins;
    origins.start_address = "http://127.0.0.1:5173/index.html";
    origins.registered_schemes = {"veltanor", "media"};
    struct OriginCase {
        const char* origin;
        bool local;
    };
    const OriginCase cases[] = {
        {"http://127.0.0.1:5173", true},   {"http://127.0.0.1:5174", false}, {"https://127.0.0.1:5173", false},
        {"http://localhost:5173", false},  {"veltanor://media.localhost", true}, {"media://media.localhost", false},
        {"veltanor://media.localhost:8080", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::holds_alternative<LocalContent>(caller_context_for(c.origin, origins)), c.local) << c.origin;

    // A start address without a port takes the scheme's default: https means 443, so ":443" is
    // local and ":8443" is not.
    origins.start_address = "https://app.example.org/";
    EXPECT_TRUE(std::holds_alternative<LocalContent>(caller_context_for("https://app.example.org:443", origins)));
    EXPECT_FALSE(std::holds_alternative<LocalContent>(caller_context_for("https://app.example.org:8443", origins)));
}

}  // namespace
}  // namespace veltanor
