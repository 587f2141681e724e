/*
 * Serialises PNG icon images into the two Windows icon directory forms. Both start with the same
 * 6-byte header and a 12-byte entry start per image. The group form then adds a 16-bit resource
 * identifier, giving 14-byte entries. The .ico form adds a 32-bit file offset, giving 16-byte
 * entries, and then appends the PNG bytes themselves.
 */
#include "context/resources/icon_directory.hpp"

#include "context/resources/little_endian_writer.hpp"

namespace veltanor {

namespace {

// Sides of 256 or more become 0, while smaller sides such as 48 stay as they are.
std::uint8_t side_byte(std::uint32_t side) { return static_cast<std::uint8_t>(side >= 256 ? 0 : side); }

void write_header(LittleEndianWriter& out, std::size_t count) {
    out.u16(0);  // reserved
    out.u16(1);  // icon
    out.u16(static_cast<std::uint16_t>(count));
}

// The part both entry forms share: sides, colour count, reserved, planes, bits, size.
void write_entry_start(LittleEndianWriter& out, const IconImage& image) {
    out.u8(side_byte(image.width));
    out.u8(side_byte(image.height));
    out.u8(0);
    out.u8(0);
    out.u16(1);
    out.u16(32);
    out.u32(static_cast<std::uint32_t>(image.png.size()));
}

}  // namespace

std::vector<std::uint8_t> build_icon_group_directory(std::span<const IconImage> images,
                                                     std::uint16_t first_identifier) {
    LittleEndianWriter out;
    write_header(out, images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        write_entry_start(out, images[i]);
        out.u16(static_cast<std::uint16_t>(first_identifier + i));
    }
    return std::move(out.bytes());
}

std::vector<std::uint8_t> build_ico_file(std::span<const IconImage> images) {
    LittleEndianWriter out;
    write_header(out, images.size());
    // Images follow the header and all entries: with 6 images the first starts at 6 + 16 * 6 =
    // 102, and the next at 102 plus the first PNG's size.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& image : images) {
        write_entry_start(out, image);
        out.u32(offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const auto& image : images) out.bytes().insert(out.bytes().end(), image.png.begin(), image.png.end());
    return std::move(out.bytes());
}

}  // namespace veltanor
