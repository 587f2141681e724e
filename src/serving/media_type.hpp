#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace veltanor {

// The media type of a served body: by its leading bytes (unless the requested
// path ends in ".svg"; a plain-text match is not taken), else by the
// requested path's extension, else "text/html".
std::string_view media_type_for(std::span<const std::uint8_t> body, std::string_view requested_path);

// Which path a body is typed by. The host's scheme types it by the path asked
// for, so a missing ".svg" answered with the root page is labelled
// "image/svg+xml", and gives fonts their old "application/font-*" types; the
// development server, a plain HTTP server, labels the file it actually serves
// and gives fonts their registered "font/*" types.
enum class MediaTyping { by_requested_path, by_served_file };

// The type of the stored file `served_key` with body `body`, by the rules of
// media_type_for with the registered font types.
std::string_view served_file_media_type(std::span<const std::uint8_t> body, std::string_view served_key);

}  // namespace veltanor
