// The shell's rules without GTK: the host's origin and start address, which
// links leave the window and which media requests are granted, the window's
// placement, when a crashed page is reloaded, the worker count, the checks of
// images, the names of events, the storage notice's language, and the command
// groups' tables.

#include "context/access/permission_manifest.hpp"
#include "src/shell/rules/bridge_call.hpp"
#include "src/shell/rules/command_tables.hpp"
#include "src/shell/rules/crash_recovery_policy.hpp"
#include "src/shell/rules/event_names.hpp"
#include "src/shell/rules/host_origin.hpp"
#include "src/shell/rules/image_checks.hpp"
#include "src/shell/rules/page_language.hpp"
#include "src/shell/rules/page_policy.hpp"
#include "src/shell/rules/storage_notice_text.hpp"
#include "src/shell/rules/window_placement.hpp"
#include "src/shell/rules/worker_count.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace veltanor {
namespace {

TEST(HostOrigin, StartAddressOfTheApplicationPath) {
    EXPECT_EQ(start_address_for("index.html"), "veltanor://veltanor.localhost/");
    EXPECT_EQ(start_address_for("/index.html"), "veltanor://veltanor.localhost/");
    EXPECT_EQ(start_address_for("development/about.html"), "veltanor://veltanor.localhost/development/about.html");
}

TEST(HostOrigin, OriginsOfAddresses) {
    const struct {
        const char* uri;
        const char* origin;
    } cases[] = {
        {"veltanor://veltanor.localhost/", "veltanor://veltanor.localhost"},
        {"VELTANOR://Veltanor.Localhost/development/index.html?x#y", "veltanor://veltanor.localhost"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080"},
        {"https://user:secret@example.org/", "https://example.org"},
        {"about:blank", ""},
        {"data:text/html,hi", ""},
        {"blob:veltanor://veltanor.localhost/1234", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
}

// The shell trusts a page by the rule the call check judges a caller by.
TEST(HostOrigin, TheCallChecksRuleForALocalCaller) {
    const struct {
        const char* uri;
        bool own;
    } cases[] = {
        {"veltanor://veltanor.localhost/development/module1.html", true},
        {"VELTANOR://Veltanor.Localhost", true},
        {"veltanor://veltanor.localhost:/", true},  // an empty port is no port
        {"veltanor://veltanor.localhost:99/development/index.html", false},
        {"veltanor://veltanor.localhost:0", false},
        {"veltanor://veltanor.localhost.example.org/", false},
        {"veltanor://other.localhost/", false},
        {"http://veltanor.localhost/", false},
        {"https://veltanor.localhost:443/", false},
        {"about:blank", false},
    };
    const LocalOrigins host = host_local_origins();
    for (const auto& c : cases) {
        EXPECT_EQ(is_host_origin(c.uri), c.own) << c.uri;
        EXPECT_EQ(std::holds_alternative<LocalContent>(caller_context_for(c.uri, host)), c.own) << c.uri;
    }
}

TEST(PagePolicy, OnlyWebLinksLeaveTheWindow) {
    const struct {
        const char* uri;
        FollowedLink where;
    } cases[] = {
        {"https://webkitgtk.org/", FollowedLink::leaves},
        {"HTTPS://Example.org/a?b#c", FollowedLink::leaves},
        {"http://127.0.0.1:9/", FollowedLink::leaves},
        {"veltanor://veltanor.localhost/development/index.html", FollowedLink::stays},
        {"about:blank", FollowedLink::stays},
        {"javascript:void(0)", FollowedLink::stays},
        {"data:text/html,hi", FollowedLink::stays},
        {"blob:veltanor://veltanor.localhost/1234", FollowedLink::stays},
        {"veltanor://evil.localhost/", FollowedLink::refused},
        {"veltanor://veltanor.localhost:99/", FollowedLink::refused},
        {"ssh://learner@example.org/", FollowedLink::refused},
        {"smb://server/share", FollowedLink::refused},
        {"file:///etc/passwd", FollowedLink::refused},
        {"file://server/share/x", FollowedLink::refused},
        {"mailto:someone@example.org", FollowedLink::refused},
        {"http:no-authority", FollowedLink::refused},
        {"no-scheme", FollowedLink::refused},
    };
    for (const auto& c : cases) EXPECT_EQ(followed_link(c.uri), c.where) << c.uri;
}

TEST(PagePolicy, OnlyAudioFromTheHostsOwnOrigin) {
    const std::string own = "veltanor://veltanor.localhost/development/index.html";
    EXPECT_TRUE(grants_media_request(own, {true, false, false}));
    EXPECT_FALSE(grants_media_request(own, {false, true, false}));  // camera
    EXPECT_FALSE(grants_media_request(own, {true, true, false}));   // camera with the microphone
    EXPECT_FALSE(grants_media_request(own, {false, false, true}));  // the screen
    EXPECT_FALSE(grants_media_request(own, {false, false, false}));
    EXPECT_FALSE(grants_media_request("http://127.0.0.1:8080/", {true, false, false}));
    EXPECT_FALSE(grants_media_request("", {true, false, false}));
}

TEST(WorkerCount, CountFromTheVariableOrTheProcessors) {
    EXPECT_EQ(worker_count(std::nullopt, 8), 8u);
    EXPECT_EQ(worker_count(std::nullopt, 0), 1u);
    EXPECT_EQ(worker_count("3", 8), 3u);
    for (const char* unusable : {"", "0", "-2", "two", "4x", " 4", "99999"})
        EXPECT_EQ(worker_count(unusable, 8), 8u) << '"' << unusable << '"';
}

TEST(ImageChecks, ChecksOfThePixels) {
    EXPECT_FALSE(icon_problem(4096, 32, 32));
    EXPECT_FALSE(icon_problem(4, 1, 1));
    EXPECT_TRUE(icon_problem(0, 0, 32));
    EXPECT_TRUE(icon_problem(0, 32, 0));
    EXPECT_TRUE(icon_problem(4095, 32, 32));  // not a multiple of 4
    EXPECT_TRUE(icon_problem(4092, 32, 32));  // a multiple of 4, but not 4 x 32 x 32
    EXPECT_TRUE(icon_problem(8192, 32, 32));
}

TEST(ImageChecks, SizesOfEncodedImages) {
    EXPECT_FALSE(image_size_problem(4096, 4096));
    EXPECT_FALSE(image_size_problem(16777216, 1));
    EXPECT_EQ(image_size_problem(4097, 4096),
              "the image is 4097 x 4096 pixels, more than the 16777216 (4096 x 4096) an image may have");
    EXPECT_TRUE(image_size_problem(UINT32_MAX, UINT32_MAX));  // the product does not wrap
}

TEST(ImageChecks, FilesAnImageIsReadFrom) {
    // The largest image that may be decoded, stored as a 32-bit BMP (its
    // largest header) and as a PNG without compression (a filter byte a row,
    // zlib's 5 bytes a stored block and its 6 of frame, the chunks' 12 and
    // the signature's 8).
    constexpr std::uint64_t pixels = std::uint64_t{4096} * 4096;
    constexpr std::uint64_t row_bytes = 4096 * 4 + 1;
    constexpr std::uint64_t stored_png = 8 + 25 + 12 + 4096 * row_bytes + (4096 * row_bytes / 65535 + 1) * 5 + 6 + 12;
    for (const std::uint64_t bytes : {std::uint64_t{0}, pixels * 4 + 138, stored_png, most_image_file_bytes})
        EXPECT_TRUE(may_read_as_image(true, bytes)) << bytes;
    EXPECT_FALSE(may_read_as_image(true, most_image_file_bytes + 1));
    EXPECT_FALSE(may_read_as_image(true, std::uint64_t{1} << 30));
    EXPECT_FALSE(may_read_as_image(false, 100));  // a pipe, device or folder, whatever its size
}

TEST(EventNames, LettersDigitsAndFourMarks) {
    for (const char* name : {"a", "veltanor://menu", "tray-icon_2", "Z9:/-_"})
        EXPECT_TRUE(is_valid_event_name(name)) << '"' << name << '"';
    for (const char* name : {"", "two words", "dot.ted", "ä", "menu\n", "a*"})
        EXPECT_FALSE(is_valid_event_name(name)) << '"' << name << '"';
}

TEST(StorageNotice, InTheLanguageThePagesChoose) {
    struct Case {
        std::optional<std::string> stored;
        std::string_view preferred;
        std::string expected;
    };
    const Case cases[] = {
        {"th", "en_GB.UTF-8", "th"},   {"en", "th_TH.UTF-8", "en"},     {std::nullopt, "th_TH.UTF-8", "th"},
        {std::nullopt, "TH", "th"},    {"thai", "th", "th"},            {"fr", "de_DE", "en"},
        {std::nullopt, "C", "en"},     {std::nullopt, "", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored.value_or("(none)")) + " / " + std::string(c.preferred));
        EXPECT_EQ(notice_language(c.stored, c.preferred), c.expected);
    }
    for (const auto kind : {StorageNoticeKind::cannot_save, StorageNoticeKind::records_lost})
        EXPECT_NE(storage_notice_text("th", kind).heading, storage_notice_text("en", kind).heading);
    EXPECT_NE(storage_notice_text("en", StorageNoticeKind::records_lost).heading, storage_notice_text("en").heading);
}

TEST(PageLanguage, TheLocaleInForceAsALanguageTag) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"th_TH.UTF-8", "th-TH"}, {"en_GB.UTF-8@euro", "en-GB"}, {"de_DE@euro", "de-DE"}, {"th", "th"},
        {"C", "en-US"},           {"C.UTF-8", "en-US"},          {"POSIX", "en-US"},      {"", "en-US"},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(language_of_locale(locale), language) << locale;
}

TEST(WindowPlacement, CentredCountingTheFrame) {
    const PixelRect work_area{0, 0, 1280, 1024};
    const auto bare = centred_frame(work_area, {396, 704}, {});
    EXPECT_EQ(bare.x, 442);
    EXPECT_EQ(bare.y, 160);
    // A 30-pixel title bar and 1-pixel borders move the frame, not the content.
    const auto framed = centred_frame(work_area, {396, 704}, {1, 1, 30, 1});
    EXPECT_EQ(framed.x, 441);
    EXPECT_EQ(framed.y, 144);
    EXPECT_EQ(framed.width, 398);
    EXPECT_EQ(framed.height, 735);
    // A panel at the top shifts the work area; a too small area keeps the corner.
    EXPECT_EQ(centred_frame({0, 32, 1280, 992}, {396, 704}, {}).y, 176);
    EXPECT_EQ(centred_frame({10, 20, 300, 300}, {396, 704}, {}).x, 10);
    EXPECT_EQ(centred_frame({10, 20, 300, 300}, {396, 704}, {}).y, 20);
}

TEST(CrashRecoveryPolicy, ReloadsUntilTheProcessKeepsEnding) {
    using namespace std::chrono_literals;
    const CrashRecoveryPolicy::Clock::time_point start{};
    CrashRecoveryPolicy policy(3, 60s);
    EXPECT_TRUE(policy.should_reload(start));
    EXPECT_TRUE(policy.should_reload(start + 10s));
    EXPECT_TRUE(policy.should_reload(start + 20s));
    EXPECT_FALSE(policy.should_reload(start + 30s));  // a fourth within the minute
    // Once the first has aged out of the window there is room again.
    EXPECT_TRUE(policy.should_reload(start + 60s));
    EXPECT_FALSE(policy.should_reload(start + 61s));
    // Crashes far apart are always recovered.
    CrashRecoveryPolicy sparse(3, 60s);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(sparse.should_reload(start + i * 61s));
}

TEST(CommandTables, NineGroupsInRegistrationOrder) {
    std::vector<std::string_view> names;
    for (const auto& table : shell_command_tables()) names.push_back(table.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"path", "event", "window", "webview", "app", "resources", "image",
                                                    "menu", "channel"}));
    EXPECT_TRUE(implemented_commands("tray").empty());
    EXPECT_TRUE(implemented_commands("log").empty());
    EXPECT_EQ(implemented_commands("channel"), (std::set<std::string, std::less<>>{"fetch"}));
}

// A command its manifest does not name could never be granted.
TEST(CommandTables, EveryCommandIsNamedByItsGroupsManifest) {
    const ManifestMap manifests = builtin_manifests();
    for (const auto group : leading_command_groups) {
        std::set<std::string, std::less<>> named;
        for (const auto& [id, entry] : manifests.at("core:" + std::string(group)).permissions)
            named.insert(entry.commands_allow.begin(), entry.commands_allow.end());
        for (const auto& command : implemented_commands(group))
            EXPECT_TRUE(named.contains(command)) << group << "|" << command;
    }
    // What the shell leaves out on this platform.
    EXPECT_FALSE(implemented_commands("window").contains("activity_name"));
    EXPECT_FALSE(implemented_commands("window").contains("scene_identifier"));
    EXPECT_FALSE(implemented_commands("webview").contains("internal_toggle_devtools"));
}

std::string nested_arguments(std::size_t levels) {
    return R"({"cmd":"c","key":"k","args":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST(BridgeCall, ReadsCallsAndTellsWhatCannotBeRead) {
    const auto read = decode_bridge_call(R"({"cmd":"plugin:app|name","key":"k","args":{"text":"a\"[b"}})");
    ASSERT_TRUE(std::holds_alternative<BridgeCall>(read));
    EXPECT_EQ(std::get<BridgeCall>(read).command, "plugin:app|name");
    EXPECT_EQ(std::get<BridgeCall>(read).key, "k");
    EXPECT_EQ(std::get<BridgeCall>(read).arguments, nlohmann::json({{"text", "a\"[b"}}));
    EXPECT_EQ(std::get<BridgeCall>(decode_bridge_call(R"({"cmd":"c","key":"k"})")).arguments, nlohmann::json::object());
    for (const char* text : {"null", "[]", R"({"cmd":"c"})", R"({"cmd":1,"key":"k"})", R"({"key":"k"})"})
        EXPECT_TRUE(std::holds_alternative<NotACall>(decode_bridge_call(text))) << text;
    for (const char* text : {"", "{", R"({"cmd":"c","key":"k","args":{"text":"\ud800"}})", "{\"cmd\":\"\xff\"}"}) {
        const auto unreadable = decode_bridge_call(text);
        ASSERT_TRUE(std::holds_alternative<UnreadableCall>(unreadable)) << text;
        EXPECT_TRUE(std::get<UnreadableCall>(unreadable).problem.starts_with("the call could not be read: ")) << text;
    }
    // As deep as the page side lets through, and one level more.
    EXPECT_TRUE(std::holds_alternative<BridgeCall>(decode_bridge_call(nested_arguments(512))));
    const auto deep = decode_bridge_call(nested_arguments(513));
    ASSERT_TRUE(std::holds_alternative<UnreadableCall>(deep));
    EXPECT_EQ(std::get<UnreadableCall>(deep).problem, "the arguments nest deeper than 512 levels");
    EXPECT_TRUE(std::holds_alternative<UnreadableCall>(decode_bridge_call(nested_arguments(1000000))));
}

}  // namespace
}  // namespace veltanor
