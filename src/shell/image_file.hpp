#pragma once
// The bytes of an image file a page names, read so that no path can hold the
// reader: only a regular file within the size bound of
// src/shell/rules/image_checks.hpp is read (a pipe, device, socket or folder
// is refused before it is opened, and again by the opened descriptor should
// the path have changed in between). A symbolic link is followed: a link to a
// picture is a picture. Blocking file-system calls: run it on a worker.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltanor {

// The file's bytes, or nothing when the path names no such file or it cannot
// be read.
std::optional<std::vector<std::uint8_t>> read_image_file(const std::string& path);

}  // namespace veltanor
