#pragma once
// A window icon: RGBA pixels, row by row from the top, alpha not premultiplied.

#include <algorithm>
#include <cstdint>
#include <span>

namespace veltanor {

struct WindowIcon {
    std::span<const std::uint8_t> rgba;  // borrowed constant data; 4 * width * height bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const WindowIcon& other) const {
        return width == other.width && height == other.height &&
               std::ranges::equal(rgba, other.rgba);
    }
};

// The 32 x 32 image of the icon group, decoded when the program was built.
WindowIcon default_window_icon();

}  // namespace veltanor
