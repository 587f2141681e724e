/*
 * Joins the identifier onto GLib's user data and cache folders, returned data first, then cache,
 * as ProfileFolders declares them.
 */
#include "src/shell/profile_folder.hpp"

#include <glib.h>

namespace veltanor {

ProfileFolders profile_folders(std::string_view identifier) {
    const std::filesystem::path name{std::string(identifier)};
    return {std::filesystem::path(g_get_user_data_dir()) / name, std::filesystem::path(g_get_user_cache_dir()) / name};
}

}  // namespace veltanor
