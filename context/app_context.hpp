#pragma once
// The complete description of the application that the shell is built from.
// Built once, on the start-up thread, before any window exists; only read after.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/access/access_authority.hpp"
#include "context/host_configuration.hpp"
#include "context/package_metadata.hpp"
#include "context/window_icon.hpp"
#include "store/embedded_asset_store.hpp"

namespace veltanor {

struct AppContext {
    HostConfiguration configuration;
    std::unique_ptr<AssetSource> asset_source;  // a heap copy of the store
    std::optional<WindowIcon> default_window_icon;
    std::optional<std::vector<std::uint8_t>> app_icon;
    PackageMetadata package_metadata;
    AccessAuthority access_authority;
    std::optional<std::span<const std::string_view>> plugin_global_scripts;
};

// Has no error result: a fatal error ends the calling (start-up) thread, a
// failed allocation the process.
AppContext build_context(const EmbeddedAssetStore& store);

}  // namespace veltanor
