// The eleven permission manifests as build_context receives them.

#include <gtest/gtest.h>

#include <set>

#include "context/access/permission_manifest.hpp"

namespace veltanor {
namespace {

// One copy of the built-in manifests, built fresh for each test.
class Manifests : public ::testing::Test {
protected:
    const ManifestMap manifests = builtin_manifests();

    // Collects commands_allow of every entry in map order. Deny entries add nothing, so each
    // command is counted once. at() throws std::out_of_range for an unknown key.
    std::vector<std::string> commands_of(const std::string& key) const {
        std::vector<std::string> commands;
        for (const auto& [id, entry] : manifests.at(key).permissions)
            for (const auto& c : entry.commands_allow) commands.push_back(c);
        return commands;
    }
};

// The map iterates keys in byte order: "core" comes before "core:app" because a prefix sorts
// first, and "log" comes last.
TEST_F(Manifests, MapOrderOfTheElevenKeys) {
    std::vector<std::string> keys;
    for (const auto& [key, manifest] : manifests) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                              "core:resources", "core:tray", "core:webview", "core:window", "log"}));
}

TEST_F(Manifests, CommandPermissionAndDefaultSetCounts) {
    struct Count {
        const char* key;
        std::size_t commands, permissions, defaults;
    };
    // Each command has an allow and a deny entry, so permissions are twice the commands:
    // core:window has 78 commands and 156 permissions. "core" has no permissions but nine default
    // members that refer to other manifests.
    const Count table[] = {{"core", 0, 0, 9},          {"core:app", 15, 30, 8},      {"core:event", 4, 8, 4},
                           {"core:image", 5, 10, 5},    {"core:menu", 22, 44, 22},    {"core:path", 8, 16, 8},
                           {"core:resources", 1, 2, 1}, {"core:tray", 12, 24, 12},    {"core:webview", 18, 36, 4},
                           {"core:window", 78, 156, 28}, {"log", 1, 2, 1}};
    std::size_t commands = 0, permissions = 0;
    for (const auto& c : table) {
        const PermissionManifest& m = manifests.at(c.key);
        EXPECT_EQ(commands_of(c.key).size(), c.commands) << c.key;
        EXPECT_EQ(m.permissions.size(), c.permissions) << c.key;
        ASSERT_TRUE(m.default_set) << c.key;
        EXPECT_EQ(m.default_set->members.size(), c.defaults) << c.key;
        commands += c.commands;
        permissions += m.permissions.size();
    }
    // Sum of the table: 164 commands, hence 2 × 164 = 328 permissions.
    EXPECT_EQ(commands, 164u);
    EXPECT_EQ(permissions, 328u);
}

// Each entry is keyed by its identifier, has no description, scope, platforms or version, and
// names exactly one command in exactly one of its two lists.
TEST_F(Manifests, EveryEntryFollowsTheIdentifierRule) {
    for (const auto& [key, manifest] : manifests) {
        EXPECT_TRUE(manifest.permission_sets.empty()) << key;
        EXPECT_FALSE(manifest.global_scope_schema) << key;
        for (const auto& [id, entry] : manifest.permissions) {
            EXPECT_EQ(id, entry.identifier);
            EXPECT_FALSE(entry.description.has_value()) << id;  // absent, not empty
            EXPECT_FALSE(entry.scope_allow || entry.scope_deny || entry.platforms || entry.version) << id;
            const bool allow = !entry.commands_allow.empty();
            const auto& commands = allow ? entry.commands_allow : entry.commands_deny;
            ASSERT_EQ(commands.size(), 1u) << key << " " << id;
            EXPECT_TRUE((allow ? entry.commands_deny : entry.commands_allow).empty()) << id;
            // The identifier follows from its command, and the opposite identifier for the same
            // command must also be present.
            EXPECT_EQ(id, allow ? allow_identifier(commands[0]) : deny_identifier(commands[0]));
            // and its twin exists
            EXPECT_TRUE(manifest.permissions.contains(allow ? deny_identifier(commands[0])
                                                            : allow_identifier(commands[0])))
                << id;
        }
        // Present and empty, unlike the entries' absent descriptions.
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.default_set->description, "");
    }
    // The identifier is "allow-" or "deny-" followed by the command with underscores turned into
    // hyphens.
    EXPECT_EQ(allow_identifier("supports_multiple_windows"), "allow-supports-multiple-windows");
    EXPECT_EQ(deny_identifier("supports_multiple_windows"), "deny-supports-multiple-windows");
}

TEST_F(Manifests, CoreAndApp) {
    const PermissionManifest& core = manifests.at("core");
    EXPECT_TRUE(core.permissions.empty());
    // Members of the form "<key>:default" name other manifests' default sets, stored in an order
    // that is not key order; "log:default" is not among them.
    EXPECT_EQ(core.default_set->members,
              (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                        "core:webview:default", "core:app:default", "core:image:default",
                                        "core:resources:default", "core:menu:default", "core:tray:default"}));
    const auto& app = manifests.at("core:app").permissions;
    // First and last in map order: "allow-" entries sort before "deny-" entries.
    EXPECT_EQ(app.begin()->first, "allow-app-hide");
    EXPECT_EQ(app.rbegin()->first, "deny-version");
    EXPECT_EQ(manifests.at("core:app").default_set->members,
              (std::vector<std::string>{"allow-version", "allow-name", "allow-veltanor-shell-version",
                                        "allow-identifier", "allow-bundle-type", "allow-register-listener",
                                        "allow-remove-listener", "allow-supports-multiple-windows"}));
}

TEST_F(Manifests, StoredOrderIsNotMapOrder) {
    const PermissionManifest& path = manifests.at("core:path");
    // Default-set members keep their stored order: core:path's set starts with
    // "allow-resolve-directory", while its map starts with "allow-basename".
    EXPECT_EQ(path.default_set->members.front(), "allow-resolve-directory");
    EXPECT_EQ(path.default_set->members.back(), "allow-is-absolute");
    EXPECT_EQ(path.permissions.begin()->first, "allow-basename");

    // Byte order: every allow before every deny, a prefix before its extensions.
    const auto window = commands_of("core:tray");
    // Index of a command in the list, or the list size when it is absent.
    auto at = [&](const std::string& c) { return std::find(window.begin(), window.end(), c) - window.begin(); };
    // In byte order "set_icon" sorts before "set_icon_as_template", a prefix before its
    // extensions, and "_as" before "_with".
    EXPECT_LT(at("set_icon"), at("set_icon_as_template"));
    EXPECT_LT(at("set_icon_as_template"), at("set_icon_with_as_template"));
    const auto& entries = manifests.at("core:window").permissions;
    // core:window has 78 allow entries at positions 0 to 77, so the first deny entry sits at
    // position 78.
    EXPECT_EQ(std::next(entries.begin(), 77)->first, "allow-unminimize");
    EXPECT_EQ(std::next(entries.begin(), 78)->first, "deny-activity-name");
}

// "allow-new" is a separate entry in each of three manifests; three distinct addresses prove that
// no entry is shared.
TEST_F(Manifests, AllowNewInThreeManifests) {
    std::set<const PermissionEntry*> found;
    for (const char* key : {"core:image", "core:menu", "core:tray"}) {
        const auto& entry = manifests.at(key).permissions.at("allow-new");
        EXPECT_EQ(entry.commands_allow, std::vector<std::string>{"new"});
        found.insert(&entry);
    }
    EXPECT_EQ(found.size(), 3u);
    EXPECT_FALSE(manifests.at("core:window").permissions.contains("allow-new"));
}

// Default sets for webview (4 of 18) and window (28 of 78) cover only part of their commands;
// event, menu, tray and log cover them all. Each member must name an entry of its own manifest.
TEST_F(Manifests, DefaultSetsCoverTheirGroups) {
    struct Coverage {
        const char* key;
        std::size_t in_default, commands;
    };
    for (const auto& c : {Coverage{"core:app", 8, 15}, Coverage{"core:webview", 4, 18},
                          Coverage{"core:window", 28, 78}, Coverage{"core:event", 4, 4}, Coverage{"core:menu", 22, 22},
                          Coverage{"core:tray", 12, 12}, Coverage{"log", 1, 1}}) {
        const PermissionManifest& m = manifests.at(c.key);
        EXPECT_EQ(m.default_set->members.size(), c.in_default) << c.key;
        EXPECT_EQ(commands_of(c.key).size(), c.commands) << c.key;
        for (const auto& member : m.default_set->members) EXPECT_TRUE(m.permissions.contains(member)) << member;
    }
}

}  // namespace
}  // namespace veltanor
