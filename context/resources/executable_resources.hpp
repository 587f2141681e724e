#pragma once
// The executable's Windows resources, carried as data by this build: the six
// icon images (32, 16, 24, 48, 64, 256 pixels), their group directory
// (identifier 32512), the version block and the manifest.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "context/resources/icon_directory.hpp"

namespace veltanor {

inline constexpr std::uint16_t icon_group_identifier = 32512;
inline constexpr std::uint16_t resource_language = 1033;

struct ExecutableResources {
    std::vector<IconImage> icons;  // identifiers 1 to 6, in this order
    std::span<const std::uint8_t> icon_group;
    std::span<const std::uint8_t> version_block;
    std::string_view manifest;
};

ExecutableResources executable_resources();

}  // namespace veltanor
