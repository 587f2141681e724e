/*
 * Decodes encoded image bytes with a gdk-pixbuf loader into tightly packed RGBA rows. decode_image
 * connects a size-prepared handler before writing, so the declared size is checked by
 * image_size_problem and an oversized load is stopped. The handler records the problem in a local
 * through its user pointer. The problem found there wins over every other outcome; otherwise a
 * missing pixbuf becomes ImageUndecodable carrying the loader's message, and a decoded one is
 * copied out by from_pixbuf.
 */
#include "src/shell/image_decoding.hpp"

#include "src/shell/rules/image_checks.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>

namespace veltanor {

namespace {

// The pixbuf's pixels as tight RGBA rows.
ImageResource from_pixbuf(GdkPixbuf* source) {
    // Images without alpha get an opaque channel added, so every row has four bytes per pixel;
    // either way one reference is held and released below.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_has_alpha(source) ? g_object_ref(source) : gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0);
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    ImageResource image{{}, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Rows are copied one at a time because the stride can exceed width × 4; for example width
        // 3 with stride 16 keeps 12 bytes a row.
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        image.rgba.insert(image.rgba.end(), row, row + static_cast<std::ptrdiff_t>(width) * 4);
    }
    g_object_unref(pixbuf);
    return image;
}

// A zero or negative side counts as zero pixels.
std::uint32_t pixel_count(int side) { return side > 0 ? static_cast<std::uint32_t>(side) : 0; }

// The loader reports the size an image declares before it allocates or
// decodes any pixel; a size of zero then tells the format's loader to stop.
void refuse_when_too_large(GdkPixbufLoader* loader, int width, int height, gpointer problem) {
    auto& found = *static_cast<std::optional<std::string>*>(problem);
    found = image_size_problem(pixel_count(width), pixel_count(height));
    // Once set, the problem makes decode_image return ImageTooLarge whatever the loader reports
    // next.
    if (found) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

}  // namespace

DecodedImage decode_image(const std::vector<std::uint8_t>& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    std::optional<std::string> too_large;
    // The handler writes into too_large through this pointer, and the loader is released before
    // too_large goes out of scope.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(refuse_when_too_large), &too_large);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf, so a reference is taken before the loader is released.
        if (pixbuf) g_object_ref(pixbuf);
    } else {
        // Closed on failure too; a second error is discarded so the first one is kept.
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    // Copied before the error is freed; with no error the generic text is used.
    std::string undecodable = error ? error->message : "the image could not be decoded";
    if (error) g_error_free(error);
    if (too_large) {
        if (pixbuf) g_object_unref(pixbuf);
        return ImageTooLarge{*too_large};
    }
    if (!pixbuf) return ImageUndecodable{undecodable};
    ImageResource image = from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    return image;
}

}  // namespace veltanor
