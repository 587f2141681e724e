/*
 * Joins the fixed runtime folder's relative path to the executable's folder, so C:/app/x.exe with
 * rt gives C:/app/rt; other install modes yield nothing.
 */
#include "context/runtime_folder_rule.hpp"

namespace veltanor {

std::optional<std::filesystem::path> fixed_runtime_folder_for(
    const RuntimeInstallMode& mode, const std::optional<std::filesystem::path>& executable_path) {
    const auto* fixed = std::get_if<FixedRuntimeFolder>(&mode);
    if (fixed == nullptr || !executable_path) return std::nullopt;
    if (!executable_path->has_parent_path()) return std::nullopt;
    return executable_path->parent_path() / fixed->relative_path;
}

}  // namespace veltanor
