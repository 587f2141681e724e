#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace veltanor {

// The media type of a served body: by its leading bytes (unless the requested
// path ends in ".svg"; a plain-text match is not taken), else by the
// requested path's extension, else "text/html".
std::string_view media_type_for(std::span<const std::uint8_t> body, std::string_view requested_path);

}  // namespace veltanor
