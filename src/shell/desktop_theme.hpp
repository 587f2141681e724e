#pragma once
// The title-bar theme on a Linux desktop: the desktop's colour-scheme
// preference (org.gnome.desktop.interface color-scheme: "prefer-dark" asks
// for dark, "prefer-light" for light, "default" leaves it to the GTK theme)
// and its high-contrast setting go through the title-bar rule; the result
// becomes GTK's dark-theme preference, which the window frame follows. It is
// applied at start and again on every change of either setting.

namespace veltanor {

void follow_desktop_theme();

}  // namespace veltanor
