#pragma once
// The application's compiled-in configuration: product, version, identifier,
// the windows, the security options of the served pages, and the build,
// packaging and command-group settings.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/bundle_settings.hpp"
#include "context/seeded_hash_map.hpp"
#include "context/security_options.hpp"
#include "context/window_record.hpp"

namespace veltanor {

struct AppSettings {
    std::vector<WindowRecord> window_list;
    SecurityOptions security_options;
    bool operator==(const AppSettings&) const = default;
};

struct FrontendUrl {
    std::string url;
    bool operator==(const FrontendUrl&) const = default;
};
// Where the web files come from: a URL, a folder, or a list of files.
using FrontendSource = std::variant<FrontendUrl, std::filesystem::path, std::vector<std::filesystem::path>>;

struct BuildSettings {
    std::optional<FrontendSource> frontend_folder;
    bool operator==(const BuildSettings&) const = default;
};

// A command group's name -> the settings handed to it when it is registered.
using PluginSettings = SeededHashMap<std::string, nlohmann::json>;

struct HostConfiguration {
    std::optional<std::string> product_name;
    std::optional<std::string> app_version;
    std::string identifier;
    AppSettings app_settings;
    BuildSettings build_settings;
    BundleSettings bundle_settings;
    PluginSettings plugin_settings;
    bool operator==(const HostConfiguration&) const = default;
};

// The settings a command group receives: its entry, or JSON null.
nlohmann::json plugin_settings_for(const HostConfiguration& configuration, std::string_view group);

}  // namespace veltanor
