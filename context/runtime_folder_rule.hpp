#pragma once
// The one packaging setting the running program reads: with a fixed web view
// runtime folder, the loader is pointed at that folder beside the executable.

#include <filesystem>
#include <optional>
#include <string_view>

#include "context/bundle_settings.hpp"

namespace veltanor {

inline constexpr std::string_view fixed_runtime_variable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// The folder to put into fixed_runtime_variable, or nothing: for an installer
// form, or when the executable's path is unknown or has no parent folder.
std::optional<std::filesystem::path> fixed_runtime_folder_for(
    const RuntimeInstallMode& mode, const std::optional<std::filesystem::path>& executable_path);

}  // namespace veltanor
