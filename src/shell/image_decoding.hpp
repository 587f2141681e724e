#pragma once
// Encoded images (PNG, JPEG, WebP, whatever gdk-pixbuf's loaders read)
// decoded to tight RGBA rows. An image that declares more pixels than may be
// decoded is refused from its header, before any pixel is allocated. Safe on
// any thread: nothing here touches GTK's widgets or the resource table.

#include "src/shell/rules/resource_table.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace veltanor {

// Why an image was not decoded: its declared size is too large, or its bytes
// are no image a loader reads.
struct ImageTooLarge {
    std::string problem;
};
struct ImageUndecodable {
    std::string problem;
};

using DecodedImage = std::variant<ImageResource, ImageTooLarge, ImageUndecodable>;

DecodedImage decode_image(const std::vector<std::uint8_t>& bytes);

}  // namespace veltanor
