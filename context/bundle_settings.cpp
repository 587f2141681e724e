/*
 * Gives the lower-case name of each package kind.
 */
#include "context/bundle_settings.hpp"

namespace veltanor {

std::string_view package_kind_text(PackageKind kind) {
    switch (kind) {
        case PackageKind::deb: return "deb";
        case PackageKind::rpm: return "rpm";
        case PackageKind::appimage: return "appimage";
        case PackageKind::msi: return "msi";
        case PackageKind::nsis: return "nsis";
        case PackageKind::app: return "app";
        case PackageKind::dmg: return "dmg";
    }
    // A value outside the enumerators, such as a cast integer, yields an empty view.
    return {};
}

}  // namespace veltanor
