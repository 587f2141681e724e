#pragma once
// Checks of images before GTK sees them: RGBA pixels (4 bytes a pixel, not
// premultiplied) that can be an image (the window's icon among them), and the
// size an encoded image may declare before it is decoded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace veltanor {

// Why these RGBA pixels cannot be an image (an icon among them), or nothing
// when they can.
std::optional<std::string> icon_problem(std::size_t byte_count, std::uint32_t width, std::uint32_t height);

// The most pixels an encoded image may declare: 4096 x 4096, more than a
// 4K screen or any icon needs. Its RGBA copy then stays within 64 MiB and
// decodes in a fraction of a second, while a few kilobytes of PNG can
// declare billions of pixels.
inline constexpr std::uint64_t most_image_pixels = std::uint64_t{4096} * 4096;

// Why an encoded image of this size is refused before it is decoded, or
// nothing when it may be decoded.
std::optional<std::string> image_size_problem(std::uint32_t width, std::uint32_t height);

}  // namespace veltanor
