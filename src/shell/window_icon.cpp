/*
 * Turns RGBA pixel bytes into a GdkPixbuf, throwing ShellError when icon_problem finds a fault or
 * GDK cannot build the pixbuf.
 */
#include "src/shell/window_icon.hpp"

#include "src/shell/rules/image_checks.hpp"
#include "src/shell/shell_error.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace veltanor {

GdkPixbuf* icon_pixbuf(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
    if (auto problem = icon_problem(rgba.size(), width, height)) throw ShellError("invalid window icon: " + *problem);
    // The pixels are copied into GBytes, so the pixbuf never points into the caller's span; the
    // pixbuf takes its own reference, so the local one is dropped.
    GBytes* pixels = g_bytes_new(rgba.data(), rgba.size());
    // The rowstride is width * 4, meaning rows are packed with no padding: a 16-pixel-wide icon
    // has 64-byte rows.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                                  static_cast<int>(height), static_cast<int>(width * 4));
    g_bytes_unref(pixels);
    if (!pixbuf) throw ShellError("invalid window icon: the system could not create it");
    return pixbuf;
}

}  // namespace veltanor
