/*
 * Builds the per-group permission manifests from the generated tables: each command gets an allow
 * entry and a deny entry, and each group gets a default set whose members are copied from its
 * table.
 */
#include "context/access/permission_manifest.hpp"

#include <algorithm>

#include "context/access/generated_tables.hpp"

namespace veltanor {

namespace {

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier(prefix);
    identifier += command;
    // Only the command part is rewritten, so "set_title" gives "allow-set-title" while the prefix
    // stays as given.
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
    return identifier;
}

}  // namespace

std::string allow_identifier(std::string_view command) { return permission_identifier("allow-", command); }
std::string deny_identifier(std::string_view command) { return permission_identifier("deny-", command); }

ManifestMap builtin_manifests() {
    ManifestMap map;
    for (const auto& table : generated::manifest_tables) {
        PermissionManifest manifest;
        manifest.default_set = PermissionSet{"default", "", {table.default_members.begin(), table.default_members.end()}};
        // Allow entries of every command, then deny entries; the map orders them.
        for (std::string_view prefix : {std::string_view("allow-"), std::string_view("deny-")}) {
            for (std::string_view command : table.commands) {
                PermissionEntry entry;
                entry.identifier = permission_identifier(prefix, command);
                (prefix == "allow-" ? entry.commands_allow : entry.commands_deny).emplace_back(command);
                // The key is copied first because entry is moved in the same call, and argument
                // evaluation order would not guarantee that the identifier is read before the
                // move.
                std::string key = entry.identifier;
                manifest.permissions.insert_or_assign(std::move(key), std::move(entry));
            }
        }
        map.insert_or_assign(std::string(table.key), std::move(manifest));
    }
    return map;
}

}  // namespace veltanor
