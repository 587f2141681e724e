/*
 * Looks up one group's plugin settings by name.
 */
#include "context/host_configuration.hpp"

namespace veltanor {

nlohmann::json plugin_settings_for(const HostConfiguration& configuration, std::string_view group) {
    auto found = configuration.plugin_settings.find(std::string(group));
    // An unknown group gives a JSON null.
    if (found == configuration.plugin_settings.end()) return nullptr;
    return found->second;
}

}  // namespace veltanor
