#pragma once
// Checks of images before GTK sees them: RGBA pixels (4 bytes a pixel, not
// premultiplied) that can be an image (the window's icon among them), the
// size an encoded image may declare before it is decoded, and the files an
// image may be read from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The most bytes an image file may hold: the pixels of the largest image that
// may be decoded (64 MiB of RGBA), stored without any compression, and 1 MiB
// for its format's headers and row framing. Every image within the pixel
// bound at 8 bits a channel fits, whatever its format; the course's own
// pictures are a few hundred kilobytes.
inline constexpr std::uint64_t most_image_file_bytes = std::uint64_t{65} << 20;

// True when a file found at a path may be read as an image: a regular file
// (never a pipe, device, socket or folder, whose reads may wait forever or
// never end) within the size bound.
bool may_read_as_image(bool regular_file, std::uint64_t byte_count);

// The one answer for a path that names no image file that can be read
// (missing, unreadable, no regular file, too large, not an image): it tells
// nothing more of the file system.
inline constexpr std::string_view unreadable_image_file =
    "the path does not name a readable image file (a regular file of at most 65 MiB)";

}  // namespace veltanor
