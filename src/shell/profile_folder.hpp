#pragma once
// Where the web view keeps its profile (local storage among it), so that the
// learner's progress survives a restart: a folder named after the
// application's identifier inside the user's data folder ($XDG_DATA_HOME,
// else ~/.local/share), its caches in the same name under the cache folder.

#include <filesystem>
#include <string_view>

namespace veltanor {

struct ProfileFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

ProfileFolders profile_folders(std::string_view identifier);

}  // namespace veltanor
