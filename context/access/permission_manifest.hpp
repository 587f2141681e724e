#pragma once
// The access vocabulary of the shell's built-in command groups: per group, an
// allow and a deny permission for each command and a default set.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltanor {

// std::string orders byte by byte (as unsigned char), a prefix first.
template <typename Value>
using TextKeyedMap = std::map<std::string, Value, std::less<>>;

struct PermissionEntry {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
    std::optional<std::vector<std::uint8_t>> platforms;
    std::optional<std::uint64_t> version;
    bool operator==(const PermissionEntry&) const = default;
};

struct PermissionSet {
    std::string identifier;
    std::string description;           // present, possibly empty
    std::vector<std::string> members;  // stored order; "<id>" or "<manifest key>:<id>"
    bool operator==(const PermissionSet&) const = default;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    TextKeyedMap<PermissionEntry> permissions;
    TextKeyedMap<PermissionSet> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
    bool operator==(const PermissionManifest&) const = default;
};

// Manifest key ("core", "core:<group>", "log") -> manifest.
using ManifestMap = TextKeyedMap<PermissionManifest>;

// The two permission identifiers of a command: "_" written "-".
std::string allow_identifier(std::string_view command);
std::string deny_identifier(std::string_view command);

// The eleven manifests of the shell's command groups (compiled-in tables).
ManifestMap builtin_manifests();

}  // namespace veltanor
