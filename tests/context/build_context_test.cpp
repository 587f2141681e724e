// The context that build_context returns: its values, its ownership rules and
// what differs between two builds.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "context/app_context.hpp"
#include "context/app_context_parts.hpp"
#include "runtime/named_thread.hpp"
#include "tests/context/fixture_store.hpp"

namespace veltanor {
namespace {

// One text used as package name, description, product name and window title; the apostrophe and
// blanks keep it from looking like an identifier.
const std::string product = "Vel Tanor's Zuzadad Zevaziv";
// Passed to run_on_named_thread below: 8 × 1024 × 1024 = 8,388,608 bytes.
constexpr std::size_t eight_mib = 8 * 1024 * 1024;

// Each test builds a fresh context from the fixture store. config refers into context, so context
// must stay declared first.
class BuildContext : public ::testing::Test {
protected:
    EmbeddedAssetStore store = testing::fixture_store();
    AppContext context = build_context(store);
    const HostConfiguration& config = context.configuration;
};

TEST_F(BuildContext, PackageMetadataAndParsedVersion) {
    const PackageMetadata& meta = context.package_metadata;
    EXPECT_EQ(meta.name, product);
    // The version text "1.0.0" parsed into its three numbers, with both trailing texts empty.
    EXPECT_EQ(meta.version, (SemanticVersion{1, 0, 0, "", ""}));
    EXPECT_EQ(meta.authors, "Vel Tanor");
    EXPECT_EQ(meta.description, product);
    EXPECT_EQ(meta.package_name, "veltanor");
}

TEST_F(BuildContext, ConfigurationValues) {
    EXPECT_EQ(config.product_name, product);
    EXPECT_EQ(config.app_version, "1.0.0");
    EXPECT_EQ(config.identifier, "com.veltanor.zoviruvivizedi");
    ASSERT_EQ(config.app_settings.window_list.size(), 1u);
    EXPECT_EQ(config.app_settings.window_list[0].label, "main");
    EXPECT_TRUE(config.plugin_settings.empty());
    // The frontend is a folder path, relative to the configuration.
    EXPECT_EQ(config.build_settings.frontend_folder, FrontendSource(std::filesystem::path("../www")));

    const SecurityOptions& security = config.app_settings.security_options;
    // The defaulted options leave the content policy and extra headers absent and prototype
    // freezing off.
    EXPECT_EQ(security, SecurityOptions{});  // every option at its default
    EXPECT_FALSE(security.content_policy.has_value());
    EXPECT_FALSE(security.extra_headers.has_value());
    EXPECT_FALSE(security.freeze_prototypes);
}

// With plugin_settings empty, every one of the nine group names, "channel" included, reads as JSON
// null.
TEST_F(BuildContext, EveryCommandGroupReceivesJsonNull) {
    for (const char* group : {"path", "event", "window", "webview", "app", "resources", "image", "menu", "channel"})
        EXPECT_TRUE(plugin_settings_for(config, group).is_null()) << group;
}

// Equal values but different data() pointers: each text is its own string, not one shared buffer.
TEST_F(BuildContext, EqualTextsAreSeparateCopies) {
    const std::string& title = config.app_settings.window_list[0].title;
    const std::string& name = context.package_metadata.name;
    EXPECT_EQ(*config.product_name, name);
    EXPECT_EQ(title, name);
    EXPECT_NE(config.product_name->data(), name.data());
    EXPECT_NE(title.data(), name.data());
    EXPECT_NE(title.data(), config.product_name->data());
    EXPECT_EQ(context.package_metadata.description, name);
}

TEST_F(BuildContext, IconsAndScripts) {
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 32u);
    EXPECT_EQ(context.default_window_icon->height, 32u);
    // 32 × 32 pixels × 4 bytes of RGBA = 4096.
    EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
    // Borrowed, never copied: the same constant bytes each time.
    EXPECT_EQ(context.default_window_icon->rgba.data(), default_window_icon().rgba.data());
    EXPECT_FALSE(context.app_icon.has_value());
    EXPECT_FALSE(context.plugin_global_scripts.has_value());
}

TEST_F(BuildContext, BundleSettings) {
    const BundleSettings& bundle = config.bundle_settings;
    // Bundle targets are all package kinds, not a list.
    EXPECT_EQ(bundle.bundle_targets, BundleTargets(AllPackageKinds{}));
    EXPECT_EQ(bundle.bundle_icon_files, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                                  "icons/128x128@2x.png", "icons/icon.icns",
                                                                  "icons/icon.ico"}));
    EXPECT_EQ(bundle.windows_settings.runtime_install_mode,
              RuntimeInstallMode(RuntimeInstaller{RuntimeInstallerForm::download_bootstrapper, true}));
    EXPECT_EQ(bundle.linux_settings.rpm.rpm_release, "1");
    EXPECT_EQ(bundle.linux_settings.rpm.rpm_epoch, 0);
    EXPECT_EQ(bundle.macos_settings.minimum_system_version, "10.13");
    EXPECT_EQ(bundle.macos_settings.disk_image_layout.window_size, (IntegerPair{660, 400}));
    EXPECT_EQ(bundle.macos_settings.disk_image_layout.first_icon_position, (IntegerPair{180, 170}));
    EXPECT_EQ(bundle.macos_settings.disk_image_layout.second_icon_position, (IntegerPair{480, 170}));
    EXPECT_FALSE(bundle.macos_settings.disk_image_layout.window_position.has_value());
    EXPECT_EQ(bundle.ios_settings.minimum_system_version, "14.0");
    EXPECT_EQ(bundle.android_settings.minimum_sdk_level, 24);
    EXPECT_EQ(package_kind_text(PackageKind::deb), "deb");
    EXPECT_EQ(package_kind_text(PackageKind::dmg), "dmg");
}

// The store is destroyed before any read, so the context's asset source must not depend on the
// caller's store.
TEST(BuildContextStore, AssetSourceOutlivesTheCallersStore) {
    auto store = std::make_unique<EmbeddedAssetStore>(testing::fixture_store());
    AppContext context = build_context(*store);
    auto expected_list = store->list_assets();
    auto expected_hashes = store->script_hashes("/index.html");
    store.reset();

    ASSERT_NE(context.asset_source, nullptr);
    auto page = context.asset_source->read_asset("/index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(std::string(page->begin(), page->end()), testing::fixture_page);
    // An unknown path gives an empty optional, not an error.
    EXPECT_FALSE(context.asset_source->read_asset("/missing.html").has_value());

    auto listed = context.asset_source->list_assets();
    ASSERT_EQ(listed.size(), expected_list.size());
    EXPECT_EQ(listed[0].first, expected_list[0].first);
    // Equal data() pointers: the listed bytes are one constant blob shared by both stores.
    EXPECT_EQ(listed[0].second.data(), expected_list[0].second.data());  // the shared constant blob
    auto hashes = context.asset_source->script_hashes("/index.html");
    ASSERT_EQ(hashes.size(), expected_hashes.size());
    EXPECT_EQ(hashes[0].text, expected_hashes[0].text);
}

// Hash keys aside, the two contexts hold equal values.
TEST(BuildContextTwice, EqualApartFromHashKeys) {
    EmbeddedAssetStore store = testing::fixture_store();
    AppContext first = build_context(store);
    AppContext second = build_context(store);
    EXPECT_EQ(first.configuration, second.configuration);
    EXPECT_EQ(first.package_metadata, second.package_metadata);
    EXPECT_EQ(first.default_window_icon, second.default_window_icon);
    EXPECT_EQ(first.access_authority, second.access_authority);
    // Each build gets its own asset source object.
    EXPECT_NE(first.asset_source.get(), second.asset_source.get());

    // Seeds of the five hash maps in the configuration. Each map must differ from the same map of
    // the other build and from every other map of its own build.
    auto seeds = [](const HostConfiguration& c) {
        const auto& linux_settings = c.bundle_settings.linux_settings;
        return std::vector<std::uint64_t>{c.plugin_settings.hash_function().seed(),
                                          linux_settings.appimage.extra_files.hash_function().seed(),
                                          linux_settings.deb.extra_files.hash_function().seed(),
                                          linux_settings.rpm.extra_files.hash_function().seed(),
                                          c.bundle_settings.macos_settings.extra_files.hash_function().seed()};
    };
    auto a = seeds(first.configuration);
    auto b = seeds(second.configuration);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]) << "map " << i << " has the same keys in both contexts";
        for (std::size_t j = i + 1; j < a.size(); ++j) EXPECT_NE(a[i], a[j]) << "maps " << i << " and " << j;
    }
}

// What the host's start-up does with the start-up thread, reduced to its
// failure path: a bad version text ends the thread, then the process ends with 101.
TEST(BuildContextDeathTest, BadVersionTextEndsTheStartUpThread) {
    // The build runs on a named thread with version text "1.0", which fails to parse; the caller
    // sees the failed outcome and exits with 101.
    auto start_up = [] {
        EmbeddedAssetStore store = testing::fixture_store();
        ContextTexts texts;
        texts.version_text = "1.0";
        auto outcome = run_on_named_thread<AppContext>("creating the application context", eight_mib,
                                                        [&] { return build_context_from(store, texts); });
        if (!outcome.result) {
            std::fputs("the application context failed during its creation\n", stderr);
            std::_Exit(101);
        }
    };
    // Expected stderr, in order: the thread name with a source location, the parse error for
    // "1.0", one note line, then the start-up's own line.
    EXPECT_EXIT(start_up(), ::testing::ExitedWithCode(101),
                "thread 'creating the application context' failed at context/app_context\\.cpp:[0-9]+:[0-9]+:\n"
                "a result expected to be a success was an error: invalid semantic version \"1\\.0\": "
                "expected major\\.minor\\.patch\n"
                "note: [^\n]*\n"
                "the application context failed during its creation\n");
}

}  // namespace
}  // namespace veltanor
