#pragma once
// The window's icon (and a menu item's) from RGBA pixels (4 bytes a pixel,
// not premultiplied). Pixels that cannot be an icon refuse the window; the
// check is icon_problem (src/shell/rules/image_checks.hpp).

#include <cstdint>
#include <span>

typedef struct _GdkPixbuf GdkPixbuf;

namespace veltanor {

// A new pixbuf holding its own copy of the pixels; throws ShellError when
// icon_problem finds one.
GdkPixbuf* icon_pixbuf(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

}  // namespace veltanor
