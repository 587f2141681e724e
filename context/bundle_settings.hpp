#pragma once
// The packaging section of the configuration: build-time data the context
// carries. The running program reads only runtime_install_mode.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "context/seeded_hash_map.hpp"

namespace veltanor {

// Extra files placed into a package: destination path -> source path.
using PackagePathMap = SeededHashMap<std::filesystem::path, std::filesystem::path>;

enum class PackageKind : std::uint8_t { deb = 0, rpm = 1, appimage = 2, msi = 3, nsis = 4, app = 5, dmg = 6 };
std::string_view package_kind_text(PackageKind kind);

// Every kind the platform offers: the form without a list.
struct AllPackageKinds {
    bool operator==(const AllPackageKinds&) const = default;
};
using BundleTargets = std::variant<AllPackageKinds, std::vector<PackageKind>>;

// How the installer provides the web view runtime. The host does nothing for
// any of these forms; they serve the packaging step.
enum class RuntimeInstallerForm : std::uint8_t {
    skip = 0,
    download_bootstrapper = 1,
    embed_bootstrapper = 2,
    offline_installer = 3,
};
struct RuntimeInstaller {
    RuntimeInstallerForm form = RuntimeInstallerForm::download_bootstrapper;
    std::optional<bool> silent = true;  // carried by the bootstrapper forms
    bool operator==(const RuntimeInstaller&) const = default;
};
// A web view runtime shipped in a folder beside the executable.
struct FixedRuntimeFolder {
    std::filesystem::path relative_path;
    bool operator==(const FixedRuntimeFolder&) const = default;
};
using RuntimeInstallMode = std::variant<RuntimeInstaller, FixedRuntimeFolder>;

struct WindowsBundleSettings {
    RuntimeInstallMode runtime_install_mode = RuntimeInstaller{};
    bool operator==(const WindowsBundleSettings&) const = default;
};

struct AppImageSettings {
    PackagePathMap extra_files;
    bool operator==(const AppImageSettings&) const = default;
};
struct DebSettings {
    PackagePathMap extra_files;
    bool operator==(const DebSettings&) const = default;
};
struct RpmSettings {
    std::string rpm_release = "1";
    PackagePathMap extra_files;
    std::int32_t rpm_epoch = 0;
    bool operator==(const RpmSettings&) const = default;
};
struct LinuxBundleSettings {
    AppImageSettings appimage;
    DebSettings deb;
    RpmSettings rpm;
    bool operator==(const LinuxBundleSettings&) const = default;
};

struct IntegerPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    bool operator==(const IntegerPair&) const = default;
};
// The window of the "dmg" disk image.
struct DiskImageLayout {
    IntegerPair window_size{660, 400};
    IntegerPair first_icon_position{180, 170};
    IntegerPair second_icon_position{480, 170};
    std::optional<IntegerPair> window_position;
    bool operator==(const DiskImageLayout&) const = default;
};
struct MacBundleSettings {
    PackagePathMap extra_files;
    std::optional<std::string> minimum_system_version = "10.13";
    DiskImageLayout disk_image_layout;
    bool operator==(const MacBundleSettings&) const = default;
};
struct IosBundleSettings {
    std::string minimum_system_version = "14.0";
    bool operator==(const IosBundleSettings&) const = default;
};
struct AndroidBundleSettings {
    std::int32_t minimum_sdk_level = 24;
    bool operator==(const AndroidBundleSettings&) const = default;
};

struct BundleSettings {
    BundleTargets bundle_targets = AllPackageKinds{};
    std::vector<std::string> bundle_icon_files;
    WindowsBundleSettings windows_settings;
    LinuxBundleSettings linux_settings;
    MacBundleSettings macos_settings;
    IosBundleSettings ios_settings;
    AndroidBundleSettings android_settings;
    bool operator==(const BundleSettings&) const = default;
};

}  // namespace veltanor
