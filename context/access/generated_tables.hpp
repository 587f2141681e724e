#pragma once
// The shapes of the tables that tools/permissions-tables generates from
// context/access/manifests/ and context/access/capability.txt.

#include <array>
#include <span>
#include <string_view>

namespace veltanor::generated {

struct ManifestTable {
    std::string_view key;                              // "core", "core:app", ..., "log"
    std::span<const std::string_view> commands;        // byte order
    std::span<const std::string_view> default_members; // stored order
};

// One grant of the resolved capability, all of them for local content.
struct GrantTable {
    std::string_view key;  // "plugin:<group>|<command>", byte order
    std::span<const std::string_view> window_patterns;
};

extern const std::span<const ManifestTable> manifest_tables;
extern const std::span<const GrantTable> grant_tables;

}  // namespace veltanor::generated
