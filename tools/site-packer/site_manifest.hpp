#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace veltanor {

// One line per file of the site's folders (size, modification time, key):
// the build compares it with the last one to decide whether the site must be
// packed again, which also catches added and removed files.
std::string describe_site_folders(std::span<const std::filesystem::path> folders);

}  // namespace veltanor
