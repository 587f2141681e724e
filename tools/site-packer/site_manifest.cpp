/*
 * Writes one manifest line per file of the merged folders, in key order: byte size, raw
 * modification-time ticks, then key.
 */
#include "tools/site-packer/site_manifest.hpp"

#include <sstream>

#include "tools/site-packer/site_files.hpp"
#include "tools/site-packer/site_pack_error.hpp"

namespace veltanor {

std::string describe_site_folders(std::span<const std::filesystem::path> folders) {
    std::ostringstream out;
    for (const SiteFilePath& file : list_site_files(folders)) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file.path, error);
        const auto modified = std::filesystem::last_write_time(file.path, error);
        if (error) {
            throw SitePackError("cannot read " + file.path.string() + ": " + error.message());
        }
        // The ticks are in the filesystem clock's own unit, which the platform chooses; the line
        // only has to differ when the file changes.
        out << size << ' ' << modified.time_since_epoch().count() << ' ' << file.key << '\n';
    }
    return out.str();
}

}  // namespace veltanor
