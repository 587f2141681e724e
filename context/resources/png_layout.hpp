#pragma once
// The chunk layout of a PNG file, read without decoding it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltanor {

struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    std::uint8_t interlace = 0;
    std::vector<std::string> chunks;  // chunk types in file order
};

// Nothing when the bytes are not a PNG signature followed by whole chunks
// starting with IHDR.
std::optional<PngLayout> read_png_layout(std::span<const std::uint8_t> file);

// An icon image as the resources require: RGBA, 8 bits, not interlaced, and
// exactly the chunks IHDR, IDAT, IEND.
bool is_plain_rgba_png(const PngLayout& layout);

}  // namespace veltanor
