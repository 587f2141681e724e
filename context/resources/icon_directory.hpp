#pragma once
// Icon directories: the icon-group resource (images referred to by resource
// identifier) and the .ico file (images stored after the directory).

#include <cstdint>
#include <span>
#include <vector>

namespace veltanor {

struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> png;  // a complete PNG file
};

// Reserved 0, type 1, count, then 14-byte entries; image i gets identifier
// first_identifier + i; a side of 256 is written as 0.
std::vector<std::uint8_t> build_icon_group_directory(std::span<const IconImage> images,
                                                     std::uint16_t first_identifier = 1);

// The same directory with 16-byte entries holding file offsets, then the images.
std::vector<std::uint8_t> build_ico_file(std::span<const IconImage> images);

}  // namespace veltanor
