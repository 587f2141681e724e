// The resolved capability: 92 local grants for the window "main", and that
// they are exactly the expansion of the core default set through the manifests.

#include <gtest/gtest.h>

#include <set>

#include "context/access/access_authority.hpp"
#include "context/access/resolved_access_list.hpp"

namespace veltanor {
namespace {

// Expands a default-set member the way the capability asks for it.
void expand(const ManifestMap& manifests, const std::string& key, const std::string& reference,
            std::vector<std::string>& keys) {
    // Splits the reference at its last colon: "core:path:default" gives manifest "core:path" and
    // id "default". A reference with no colon, such as "allow-version", stays in the current
    // manifest.
    auto colon = reference.rfind(':');
    std::string manifest_key = colon == std::string::npos ? key : reference.substr(0, colon);
    std::string id = colon == std::string::npos ? reference : reference.substr(colon + 1);
    const PermissionManifest& m = manifests.at(manifest_key);
    // "default" recurses through that manifest's default set; any other id adds each command it
    // allows as a key.
    if (id == "default") {
        for (const auto& member : m.default_set->members) expand(manifests, manifest_key, member, keys);
        return;
    }
    // "core:" is stripped to form the group: core:window with "allow-title" gives
    // "plugin:window|title".
    std::string group = manifest_key.starts_with("core:") ? manifest_key.substr(5) : manifest_key;
    for (const auto& command : m.permissions.at(id).commands_allow) keys.push_back("plugin:" + group + "|" + command);
}

// All 92 keys carry one local grant for window "main", with no web-view pattern and no scope; map
// order runs from "plugin:app|bundle_type" to "plugin:window|title".
TEST(ResolvedAccessList, NinetyTwoLocalGrantsForMain) {
    const ResolvedAccessList list = builtin_access_list();
    ASSERT_EQ(list.allowed.size(), 92u);
    EXPECT_EQ(list.allowed.begin()->first, "plugin:app|bundle_type");
    EXPECT_EQ(list.allowed.rbegin()->first, "plugin:window|title");
    for (const auto& [key, grants] : list.allowed) {
        ASSERT_EQ(grants.size(), 1u) << key;
        const ResolvedCommand& grant = grants[0];
        EXPECT_TRUE(std::holds_alternative<LocalContent>(grant.context)) << key;
        ASSERT_EQ(grant.window_patterns.size(), 1u);
        EXPECT_EQ(grant.window_patterns[0].text(), "main");
        EXPECT_TRUE(grant.webview_patterns.empty());
        EXPECT_FALSE(grant.scope_ref.has_value());
    }
    EXPECT_TRUE(list.denied.empty());
    EXPECT_TRUE(list.command_scopes.empty());
    EXPECT_TRUE(list.global_scopes.empty());
    EXPECT_FALSE(list.checks_app_commands);
}

TEST(ResolvedAccessList, IsTheExpansionOfTheCoreDefaultSet) {
    const ManifestMap manifests = builtin_manifests();
    std::vector<std::string> expanded;
    // Starts at the core default set, which reaches nine manifests; log is never reached.
    expand(manifests, "core", "core:default", expanded);
    EXPECT_EQ(expanded.size(), 92u);
    std::set<std::string> unique(expanded.begin(), expanded.end());
    EXPECT_EQ(unique.size(), 92u) << "each command reached exactly once";

    std::vector<std::string> keys;
    for (const auto& [key, grants] : builtin_access_list().allowed) keys.push_back(key);
    // The sorted, de-duplicated expansion must equal the stored keys in order.
    EXPECT_EQ(keys, std::vector<std::string>(unique.begin(), unique.end()));
    for (const auto& key : keys) EXPECT_FALSE(key.starts_with("plugin:log|")) << key;

    std::map<std::string, int> per_group;
    // substr(7) skips "plugin:"; the group runs up to the "|".
    for (const auto& key : keys) ++per_group[key.substr(7, key.find('|') - 7)];
    EXPECT_EQ(per_group, (std::map<std::string, int>{{"app", 8}, {"event", 4}, {"image", 5}, {"menu", 22},
                                                     {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4},
                                                     {"window", 28}}));
    EXPECT_TRUE(unique.contains("plugin:app|veltanor_shell_version"));
    // The shell-version command sorts between these two, as its group's table has it.
    auto shell = unique.find("plugin:app|veltanor_shell_version");
    EXPECT_EQ(*std::prev(shell), "plugin:app|supports_multiple_windows");
    EXPECT_EQ(*std::next(shell), "plugin:app|version");
}

// Copies taken before the moves show that the authority holds exactly the tables it was given.
TEST(AccessAuthority, TakesBothTablesOver) {
    ManifestMap manifests = builtin_manifests();
    ResolvedAccessList list = builtin_access_list();
    const ManifestMap manifests_copy = manifests;
    const ResolvedAccessList list_copy = list;
    AccessAuthority authority = new_access_authority(std::move(manifests), std::move(list));
    // Checks the manifests and the allow list against their copies; the deny list, both scope maps
    // and the application-command flag come out empty or off, as they were in the built-in list.
    EXPECT_EQ(authority.manifests(), manifests_copy);
    EXPECT_EQ(authority.allowed(), list_copy.allowed);
    EXPECT_TRUE(authority.denied().empty());
    EXPECT_TRUE(authority.command_scopes().empty());
    EXPECT_TRUE(authority.global_scopes().empty());
    EXPECT_FALSE(authority.checks_app_commands());
}

}  // namespace
}  // namespace veltanor
