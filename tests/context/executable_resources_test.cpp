// The executable's three Windows resources, against their published layouts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/resources/application_manifest.hpp"
#include "context/resources/executable_resources.hpp"
#include "context/resources/icon_directory.hpp"
#include "context/resources/png_layout.hpp"
#include "context/resources/version_block.hpp"

namespace veltanor {
namespace {

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return u16(b, at) | (std::uint32_t{u16(b, at + 2)} << 16);
}

// Builds the icon group from a 6-byte header of reserved, type and count words, then one 14-byte
// entry per image, and checks each entry against the PNG it stands for.
TEST(IconGroup, SixImagesInOrder) {
    const ExecutableResources r = executable_resources();
    ASSERT_EQ(r.icons.size(), 6u);
    const std::uint32_t sides[] = {32, 16, 24, 48, 64, 256};
    // 6 header bytes plus 6 entries of 14 bytes each gives 90 bytes.
    ASSERT_EQ(r.icon_group.size(), 6u + 6u * 14u);
    EXPECT_EQ(u16(r.icon_group, 0), 0);  // reserved
    EXPECT_EQ(u16(r.icon_group, 2), 1);  // icon
    EXPECT_EQ(u16(r.icon_group, 4), 6);
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t e = 6 + i * 14;
        const auto& image = r.icons[i];
        EXPECT_EQ(image.width, sides[i]);
        EXPECT_EQ(image.height, sides[i]);
        // An entry's width and height are single bytes that hold at most 255, so a 256-pixel side
        // is written as 0.
        const std::uint8_t written = sides[i] == 256 ? 0 : static_cast<std::uint8_t>(sides[i]);
        EXPECT_EQ(r.icon_group[e], written) << i;
        EXPECT_EQ(r.icon_group[e + 1], written) << i;
        EXPECT_EQ(r.icon_group[e + 2], 0);     // colour count
        EXPECT_EQ(r.icon_group[e + 3], 0);     // reserved
        EXPECT_EQ(u16(r.icon_group, e + 4), 1);   // planes
        EXPECT_EQ(u16(r.icon_group, e + 6), 32);  // bits
        // Bytes 8 to 11 of an entry hold the image's byte count, which must equal the length of
        // its PNG.
        EXPECT_EQ(u32(r.icon_group, e + 8), image.png.size());
        // The entries name icon identifiers 1 to 6, in the same order as the images.
        EXPECT_EQ(u16(r.icon_group, e + 12), i + 1);  // icon identifier

        // Each embedded image must also parse as a PNG with the stated side and pass the
        // plain-RGBA check.
        auto layout = read_png_layout(image.png);
        ASSERT_TRUE(layout) << i;
        EXPECT_EQ(layout->width, sides[i]);
        EXPECT_EQ(layout->height, sides[i]);
        EXPECT_TRUE(is_plain_rgba_png(*layout)) << "image " << i;
    }
    EXPECT_EQ(icon_group_identifier, 32512);
    EXPECT_EQ(resource_language, 1033);
}

// An .ico file entry is 16 bytes, not 14: its last 4 bytes hold the file offset of the image in
// place of a 2-byte identifier.
TEST(IconFile, DirectoryPointsAtEachImage) {
    const ExecutableResources r = executable_resources();
    const std::vector<std::uint8_t> ico = build_ico_file(r.icons);
    ASSERT_EQ(u16(ico, 4), 6);
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t e = 6 + i * 16;
        const std::uint32_t size = u32(ico, e + 8);
        const std::uint32_t offset = u32(ico, e + 12);
        // The sum is widened to size_t before the comparison, so a large offset cannot wrap
        // around, and std::equal below stays inside the file.
        ASSERT_LE(std::size_t{offset} + size, ico.size());
        EXPECT_TRUE(std::equal(r.icons[i].png.begin(), r.icons[i].png.end(), ico.begin() + offset)) << i;
    }
}

// A layout with two IDAT chunks is refused. Cutting it to a single IDAT makes it pass, and then
// setting colour_type to 2 makes it fail again.
TEST(PngLayout, RejectsWhatIsNotAPlainRgbaImage) {
    const std::vector<std::uint8_t> not_png = {1, 2, 3};
    EXPECT_FALSE(read_png_layout(not_png));
    PngLayout layout{32, 32, 8, 6, 0, {"IHDR", "IDAT", "IDAT", "IEND"}};
    EXPECT_FALSE(is_plain_rgba_png(layout));
    layout.chunks = {"IHDR", "IDAT", "IEND"};
    EXPECT_TRUE(is_plain_rgba_png(layout));
    layout.colour_type = 2;
    EXPECT_FALSE(is_plain_rgba_png(layout));
}

// One node of the version block.
struct VersionNode {
    // length counts the whole node, its children included. value_length is 52 for the binary root
    // value, 4 for the translation and a character count with terminator for each text.
    std::uint16_t length, value_length, type;
    std::string key;
    std::size_t value_at;  // offset of the value
    std::size_t end;       // offset after the node
};

// Reads three 16-bit header words and then a zero-terminated UTF-16 key, one code unit per char.
// The value begins at the next 4-byte boundary after the key.
VersionNode read_node(std::span<const std::uint8_t> b, std::size_t at) {
    VersionNode node{u16(b, at), u16(b, at + 2), u16(b, at + 4), {}, 0, 0};
    std::size_t p = at + 6;
    while (u16(b, p) != 0) {
        node.key += static_cast<char>(u16(b, p));
        p += 2;
    }
    // Skips the key's zero terminator, then rounds up to a multiple of 4. For the root, the key
    // "VS_VERSION_INFO" runs from 6 to 36, 36 + 2 = 38, and rounding up gives 40.
    node.value_at = (p + 2 + 3) & ~std::size_t{3};
    // end is an absolute offset, because length counts from the node's own start.
    node.end = at + node.length;
    return node;
}

// characters includes the terminator, so only characters - 1 units become text, and the last unit
// is expected to be zero.
std::string utf16_text(std::span<const std::uint8_t> b, std::size_t at, std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i + 1 < characters; ++i) text += static_cast<char>(u16(b, at + 2 * i));
    EXPECT_EQ(u16(b, at + 2 * (characters - 1)), 0) << "terminating zero";
    return text;
}

// Rounds up to a multiple of 4: 37 becomes 40, and 40 stays 40.
std::size_t next_aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

TEST(VersionBlock, NodesTextsAndFixedInformation) {
    const ExecutableResources r = executable_resources();
    const std::span<const std::uint8_t> b = r.version_block;
    ASSERT_EQ(b.size(), 556u);
    // The stored block must equal the block rebuilt from application_version_resource().
    EXPECT_TRUE(std::equal(b.begin(), b.end(), build_version_block(application_version_resource()).begin()));

    VersionNode root = read_node(b, 0);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    EXPECT_EQ(root.length, 556);
    EXPECT_EQ(root.value_length, 52);
    // The root's 52-byte value is a fixed structure of 13 32-bit fields, and the first of them is
    // the signature word.
    const std::size_t f = root.value_at;
    const std::uint32_t fixed[] = {0xFEEF04BD, 0x00010000, 0x00010000, 0, 0x00010000, 0, 0x3F, 0, 0x40004, 1, 0, 0, 0};
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(u32(b, f + 4 * i), fixed[i]) << "fixed field " << i;

    // The child nodes follow the fixed structure. 40 + 52 = 92 is already a multiple of 4.
    VersionNode strings = read_node(b, next_aligned(f + 52));
    EXPECT_EQ(strings.key, "StringFileInfo");
    EXPECT_EQ(strings.length, 396);
    VersionNode table = read_node(b, strings.value_at);
    EXPECT_EQ(table.key, "000004b0");
    EXPECT_EQ(table.length, 360);

    struct Entry {
        const char* key;
        const char* value;
        std::uint16_t characters;
        std::uint16_t node_bytes;
    };
    // characters counts the terminator: "veltanor" has 8 letters, giving 9. node_bytes is the
    // unpadded length: 6 header bytes plus a 24-byte key make 30, padded to 32, and 18 value bytes
    // bring it to 50.
    const Entry entries[] = {
        {"CompanyName", "veltanor", 9, 50},
        {"FileDescription", "Vel Tanor\\'s Zuzadad Zevaziv", 29, 98},
        {"FileVersion", "1.0.0", 6, 44},
        {"ProductName", "Vel Tanor\\'s Zuzadad Zevaziv", 29, 90},
        {"ProductVersion", "1.0.0", 6, 48},
    };
    std::size_t at = table.value_at;
    for (const auto& e : entries) {
        VersionNode node = read_node(b, at);
        EXPECT_EQ(node.key, e.key);
        EXPECT_EQ(node.length, e.node_bytes) << e.key;
        EXPECT_EQ(node.value_length, e.characters) << e.key;
        EXPECT_EQ(utf16_text(b, node.value_at, e.characters), e.value) << e.key;
        at = next_aligned(node.end);
    }
    // Padding after the last entry must land exactly on the end of StringFileInfo, which lies at
    // 92 + 396 = 488.
    EXPECT_EQ(at, strings.end) << "the string table holds these five entries and no others";

    // 488 is already aligned, and 488 + 68 = 556, the end of the whole block.
    VersionNode variables = read_node(b, next_aligned(strings.end));
    EXPECT_EQ(variables.key, "VarFileInfo");
    EXPECT_EQ(variables.length, 68);
    VersionNode translation = read_node(b, variables.value_at);
    EXPECT_EQ(translation.key, "Translation");
    EXPECT_EQ(translation.length, 36);
    EXPECT_EQ(translation.value_length, 4);
    // The language word 0 and code page 0x04B0 are the same pair that the string table's key
    // "000004b0" spells out.
    EXPECT_EQ(u16(b, translation.value_at), 0x0000);
    EXPECT_EQ(u16(b, translation.value_at + 2), 0x04B0);
    EXPECT_EQ(variables.end, 556u);
}

// The stored name keeps a literal backslash and is 28 characters long. resource_text of the
// unescaped 27-character title also gives 28.
TEST(VersionBlock, ProductNameKeepsTheQuotingBackslash) {
    const VersionResource v = application_version_resource();
    EXPECT_EQ(v.product_name, "Vel Tanor\\'s Zuzadad Zevaziv");
    EXPECT_EQ(v.product_name.size(), 28u);
    EXPECT_EQ(v.file_description, v.product_name);
    EXPECT_EQ(resource_text("Vel Tanor's Zuzadad Zevaziv").size(), 28u);
}

TEST(Manifest, ExactText) {
    const std::string_view m = executable_resources().manifest;
    EXPECT_EQ(m, application_manifest);
    EXPECT_EQ(m.size(), 334u);
    EXPECT_EQ(m.find('\n'), std::string_view::npos);
    EXPECT_TRUE(m.starts_with(" <assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"));
    EXPECT_TRUE(m.ends_with("</assembly> "));
    EXPECT_NE(m.find("  <assemblyIdentity  type=\"win32\"  name=\"Microsoft.Windows.Common-Controls\""
                     "  version=\"6.0.0.0\"  processorArchitecture=\"*\"  publicKeyToken=\"6595b64144ccf1df\""
                     "  language=\"*\"  />"),
              std::string_view::npos);
    EXPECT_EQ(m.find("<?xml"), std::string_view::npos);
    EXPECT_EQ(m.find("requestedExecutionLevel"), std::string_view::npos);
}

}  // namespace
}  // namespace veltanor
