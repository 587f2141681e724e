/*
 * Three independent checks, each returning a reason text or nothing: raw RGBA buffers against
 * their stated size, declared image sizes against the pixel bound, and a file's kind and size
 * against the byte bound.
 */
#include "src/shell/rules/image_checks.hpp"

#include <limits>

namespace veltanor {

std::optional<std::string> icon_problem(std::size_t byte_count, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return "the width and height must not be zero";
    // Checked before the product so that a length that is not whole pixels gets its own message; a
    // 2 x 3 icon needs exactly 24 bytes.
    if (byte_count % 4 != 0) return "the byte count " + std::to_string(byte_count) + " is not a multiple of 4";
    const auto expected = std::uint64_t{4} * width * height;
    // Once the count matches, the row stride, 4 x width, and the height must each still fit an
    // int.
    if (expected != byte_count)
        return "the byte count " + std::to_string(byte_count) + " is not 4 x " + std::to_string(width) +
               " x " + std::to_string(height);
    // GdkPixbuf takes int sizes and strides.
    if (std::uint64_t{4} * width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return "the image is too large";
    return std::nullopt;
}

std::optional<std::string> image_size_problem(std::uint32_t width, std::uint32_t height) {
    // Widened to 64 bits before multiplying: exactly 4096 x 4096 passes, while 4097 x 4096 is
    // refused.
    if (std::uint64_t{width} * height <= most_image_pixels) return std::nullopt;
    return "the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(most_image_pixels) + " (4096 x 4096) an image may have";
}

// Both conditions must hold, and the bound is inclusive, so a regular file of exactly 65 MiB may
// be read.
bool may_read_as_image(bool regular_file, std::uint64_t byte_count) {
    return regular_file && byte_count <= most_image_file_bytes;
}

}  // namespace veltanor
