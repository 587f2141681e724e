/*
 * Walks a PNG's chunks by their length fields without decompressing anything and collects the
 * chunk types and the IHDR fields; chunk CRCs are not checked. is_plain_rgba_png then compares
 * that result with the one shape the icon resources accept.
 */
#include "context/resources/png_layout.hpp"

#include <algorithm>
#include <array>

namespace veltanor {

namespace {

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

std::optional<PngLayout> read_png_layout(std::span<const std::uint8_t> file) {
    if (file.size() < signature.size() || !std::equal(signature.begin(), signature.end(), file.begin()))
        return std::nullopt;
    PngLayout layout;
    std::size_t at = signature.size();
    while (at < file.size()) {
        // Each chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC, 12 + length in
        // all; subtracting from the size avoids overflowing at + 12 + length.
        if (file.size() - at < 12) return std::nullopt;
        std::uint32_t length = big_endian(file, at);
        if (file.size() - at - 12 < length) return std::nullopt;
        std::string type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        if (layout.chunks.empty()) {
            if (type != "IHDR" || length != 13) return std::nullopt;
            layout.width = big_endian(file, at + 8);
            layout.height = big_endian(file, at + 12);
            // Chunk offsets 16 to 20 hold bit depth, colour type, compression, filter and
            // interlace; the middle two are skipped.
            layout.bit_depth = file[at + 16];
            layout.colour_type = file[at + 17];
            layout.interlace = file[at + 20];
        }
        layout.chunks.push_back(std::move(type));
        at += 12 + std::size_t{length};
    }
    return layout;
}

bool is_plain_rgba_png(const PngLayout& layout) {
    // Colour type 6 at depth 8 is RGBA; any extra chunk, or IDAT split into two chunks, makes the
    // list differ.
    return layout.bit_depth == 8 && layout.colour_type == 6 && layout.interlace == 0 &&
           layout.chunks == std::vector<std::string>{"IHDR", "IDAT", "IEND"};
}

}  // namespace veltanor
