#pragma once
// Tells the parent, once a run, that the learner's records cannot be saved:
// a dialog over the window, in the interface's language, that leaves the
// course running. Checked before the web view gets the profile and then
// every few seconds while the window is open; the log says what happened.

#include <filesystem>
#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace veltanor {

// Starts watching the profile whose data folder is `data_folder`, with what
// the start's check found; the dialogs belong to `window` and carry `title`.
void watch_profile_writes(GtkWindow* window, std::filesystem::path data_folder, std::string title,
                          std::optional<std::string> problem_at_start);

}  // namespace veltanor
