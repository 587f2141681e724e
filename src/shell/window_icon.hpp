#pragma once
// The window's icon from RGBA pixels (4 bytes a pixel, not premultiplied).
// Pixels that cannot be an icon refuse the window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

typedef struct _GdkPixbuf GdkPixbuf;

namespace veltanor {

// Why these RGBA pixels cannot be an image (an icon among them), or nothing
// when they can.
std::optional<std::string> icon_problem(std::size_t byte_count, std::uint32_t width, std::uint32_t height);

// A new pixbuf holding its own copy of the pixels; throws ShellError when
// icon_problem finds one.
GdkPixbuf* icon_pixbuf(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

}  // namespace veltanor
