#pragma once
// The Thai face that the site carries, made available to the program's own
// font configuration, so that GTK's dialogs draw Thai text with it too: on
// many machines no installed font covers Thai.

namespace veltanor {

class AssetSource;

// Call before GTK starts laying out text. A face missing from the store is
// skipped; the dialogs then draw what the system's fonts allow.
void add_bundled_fonts(const AssetSource& source);

}  // namespace veltanor
