#pragma once
// The web view runtime: WebKitGTK's web process helper. Without it no page
// can ever be shown; the shell then tells the user in a dialog and fails.

#include <string_view>

namespace veltanor {

// The address the missing-runtime dialog offers for getting the runtime.
inline constexpr std::string_view web_view_runtime_download_address = "https://webkitgtk.org/";

bool find_web_view_runtime();

// The modal error dialog (no owner window, title "Error", the error icon,
// one OK button); returns once the user has closed it.
void show_missing_runtime_dialog();

}  // namespace veltanor
