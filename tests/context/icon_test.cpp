// The default window icon against an independent decoding of the 32 x 32 icon
// image (zlib inflate and PNG unfiltering done here, without libpng).

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "context/resources/executable_resources.hpp"
#include "context/resources/png_layout.hpp"
#include "context/window_icon.hpp"

namespace veltanor {
namespace {

// Reads a big-endian 32-bit value. PNG chunk lengths and the icns total size are stored this way.
std::uint32_t big_endian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The concatenated IDAT data of a PNG.
std::vector<std::uint8_t> image_data(std::span<const std::uint8_t> png) {
    std::vector<std::uint8_t> data;
    // Starts past the 8-byte PNG signature. A chunk is 4 length bytes, 4 type bytes, its data and
    // a 4-byte CRC, hence the 12 added to length. Scanning stops once fewer than 12 bytes remain.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = big_endian(&png[at]);
        if (std::string(reinterpret_cast<const char*>(&png[at + 4]), 4) == "IDAT")
            data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    return data;
}

// Paeth picks whichever of left a, above b or upper-left c lies nearest p = a + b - c, with ties
// going to a, then b. For a = 10, b = 20, c = 15: p = 15, and the distances 5, 5, 0 pick c.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

std::vector<std::uint8_t> decode_rgba(std::span<const std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
    const std::size_t stride = std::size_t{width} * 4;
    // Each row carries one leading filter byte, so a 32 x 32 image inflates to 129 * 32 = 4128
    // bytes.
    std::vector<std::uint8_t> filtered((stride + 1) * height);
    std::vector<std::uint8_t> compressed = image_data(png);
    uLongf size = static_cast<uLongf>(filtered.size());
    // uncompress sets size to the number of bytes written, which must fill the buffer exactly.
    EXPECT_EQ(uncompress(filtered.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    EXPECT_EQ(size, filtered.size());

    std::vector<std::uint8_t> pixels(stride * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t filter = filtered[y * (stride + 1)];
        const std::uint8_t* in = &filtered[y * (stride + 1) + 1];
        std::uint8_t* row = &pixels[y * stride];
        const std::uint8_t* above = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // a, b and c are the same channel of the pixel to the left, above and upper left, 4
            // bytes away per pixel, and are zero outside the image.
            int a = x >= 4 ? row[x - 4] : 0;
            int b = above ? above[x] : 0;
            int c = (above && x >= 4) ? above[x - 4] : 0;
            int predictor = 0;
            switch (filter) {
                case 0: predictor = 0; break;
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                // a and b are never negative, so the integer division rounds the average down.
                case 3: predictor = (a + b) / 2; break;
                case 4: predictor = paeth(a, b, c); break;
                // An unknown filter type ends the decoding with an empty vector, which then fails
                // the 4096-byte size check.
                default: ADD_FAILURE() << "filter " << int{filter}; return {};
            }
            // The uint8 cast wraps the sum modulo 256, as PNG unfiltering requires.
            row[x] = static_cast<std::uint8_t>(in[x] + predictor);
        }
    }
    return pixels;
}

TEST(DefaultWindowIcon, IsTheDecodedFirstImageOfTheIconGroup) {
    const ExecutableResources resources = executable_resources();
    const IconImage& first = resources.icons.at(0);
    ASSERT_EQ(first.width, 32u);
    ASSERT_EQ(first.height, 32u);

    const WindowIcon icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Decoding here is independent of the code under test, so a match shows that
    // default_window_icon unpacks the first group image correctly.
    std::vector<std::uint8_t> decoded = decode_rgba(first.png, 32, 32);
    ASSERT_EQ(decoded.size(), 4096u);
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), icon.rgba.begin()));
    // A drawing, not an empty square: some pixels are opaque, some transparent.
    bool opaque = false, transparent = false;
    // Starting at 3 and stepping by 4 visits only the alpha bytes.
    for (std::size_t i = 3; i < 4096; i += 4) {
        opaque = opaque || icon.rgba[i] == 255;
        transparent = transparent || icon.rgba[i] == 0;
    }
    EXPECT_TRUE(opaque && transparent);
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder comes from a build definition. Every file must be non-empty, and each PNG must have
// the listed side and a plain RGBA layout.
TEST(BundleIcons, TheFiveFilesExist) {
    const std::string folder = VELTANOR_BUNDLE_ICONS;
    struct Case {
        const char* name;
        std::uint32_t side;  // 0: not a PNG
    };
    const Case cases[] = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.icns", 0},
                          {"icon.ico", 0}};
    for (const auto& c : cases) {
        auto bytes = read_file(folder + "/" + c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        if (c.side == 0) continue;
        auto layout = read_png_layout(bytes);
        ASSERT_TRUE(layout) << c.name;
        EXPECT_EQ(layout->width, c.side) << c.name;
        EXPECT_TRUE(is_plain_rgba_png(*layout)) << c.name;
    }
    auto icns = read_file(folder + "/icon.icns");
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    // Bytes 4 to 7 of an icns file hold its total length, big-endian.
    EXPECT_EQ(big_endian(&icns[4]), icns.size());
    auto ico = read_file(folder + "/icon.ico");
    // The bytes are unsigned, so a zero sum means both reserved bytes are zero. Byte 2 is the type
    // (1 means icon) and byte 4 the image count.
    EXPECT_EQ(ico[0] + ico[1], 0);
    EXPECT_EQ(ico[2], 1);
    EXPECT_EQ(ico[4], 6);
}

}  // namespace
}  // namespace veltanor
