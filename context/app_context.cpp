/*
 * Assembles the AppContext from compiled-in constants: the configuration texts, one main window,
 * packaging settings, an empty plugin section, a copy of the asset store, parsed package metadata,
 * and the access authority built from the built-in manifests and capability. build_context uses
 * the identity constants, while build_context_from takes the texts as input so that other texts
 * can be supplied.
 */
#include "context/app_context.hpp"

#include <string>

#include "context/access/permission_manifest.hpp"
#include "context/app_context_parts.hpp"
#include "context/app_identity.hpp"
#include "runtime/fatal_error.hpp"

namespace veltanor {

// The only window uses the main window label that the built-in capability's grants name; it opens
// the start page as an app path, is centred and has developer tools turned off.
WindowRecord main_window_record() {
    WindowRecord window;
    window.label = std::string(app_identity::main_window_label);
    window.url = AppPath{std::string(app_identity::start_page)};
    window.title = std::string(app_identity::product_name);
    window.width = 396.0;
    window.height = 704.0;
    window.center = true;
    window.devtools = false;
    return window;
}

BundleSettings application_bundle_settings() {
    BundleSettings bundle;
    bundle.bundle_targets = AllPackageKinds{};
    bundle.bundle_icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                "icons/icon.ico"};
    // The form is download_bootstrapper with silent set to true, the same values as
    // RuntimeInstaller's defaults.
    bundle.windows_settings.runtime_install_mode =
        RuntimeInstaller{RuntimeInstallerForm::download_bootstrapper, true};
    // The Linux, macOS, iOS and Android records keep their defaults.
    return bundle;
}

AppContext build_context_from(const EmbeddedAssetStore& store, const ContextTexts& texts) {
    // 1. The configuration's own texts.
    std::string product_name(texts.product_name);
    // The version text is read twice: this copy moves into the configuration, and a second copy
    // below is the one that gets parsed.
    std::string app_version(texts.version_text);
    std::string identifier(texts.identifier);

    // 2. The window record and the rest of the application section.
    AppSettings app_settings;
    app_settings.window_list.reserve(1);
    app_settings.window_list.push_back(main_window_record());
    app_settings.security_options = SecurityOptions{};

    // 3. Build settings.
    BuildSettings build_settings;
    build_settings.frontend_folder = std::filesystem::path(app_identity::frontend_folder);

    // 4. Packaging settings.
    BundleSettings bundle_settings = application_bundle_settings();

    // 5. Plugin settings: empty.
    PluginSettings plugin_settings;

    // 6. The configuration.
    HostConfiguration configuration{std::move(product_name), std::move(app_version), std::move(identifier),
                                    std::move(app_settings),  std::move(build_settings), std::move(bundle_settings),
                                    std::move(plugin_settings)};

    // 7. The asset source: a heap copy of the store, sharing its constant tables.
    std::unique_ptr<AssetSource> asset_source = std::make_unique<EmbeddedAssetStore>(store);

    // 8. Package metadata.
    std::string version_copy(texts.version_text);
    // build_context has no error result, so a version text that does not parse is left to
    // expect_success instead of being returned.
    SemanticVersion version =
        expect_success<InvalidSemanticVersion>([&] { return parse_semantic_version(version_copy); });
    PackageMetadata package_metadata{std::string(texts.product_name), std::move(version),
                                     app_identity::authors, app_identity::description, app_identity::package_name};

    // 9.-11. The manifests, the resolved capability and the authority.
    ManifestMap manifests = builtin_manifests();
    ResolvedAccessList access_list = builtin_access_list();
    // The manifests and the access list are moved into the authority and are not kept anywhere
    // else in the context.
    AccessAuthority authority = new_access_authority(std::move(manifests), std::move(access_list));

    // 12. The context.
    return AppContext{std::move(configuration), std::move(asset_source), default_window_icon(), std::nullopt,
                      std::move(package_metadata), std::move(authority), std::nullopt};
}

AppContext build_context(const EmbeddedAssetStore& store) { return build_context_from(store, ContextTexts{}); }

}  // namespace veltanor
