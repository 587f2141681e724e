#pragma once
// Tells the parent, once a run, that the learner's records cannot be saved
// or that earlier ones were lost: a dialog over the window, in the
// interface's language, that leaves the course running. Checked before the
// web view gets the profile and then every few seconds while the window is
// open; the log says what happened.

#include <filesystem>
#include <optional>
#include <string>

#include "src/shell/rules/storage_notice_text.hpp"

typedef struct _GtkWindow GtkWindow;

namespace veltanor {

// What the start found, already logged.
struct StartProblem {
    StorageNoticeKind kind;
    std::string text;
};

// Logs that new records are not saved, and why.
void log_cannot_save(const std::string& problem);

// Starts watching the profile whose data folder is `data_folder`, with what
// the start found; the dialogs belong to `window` and carry `title`.
void watch_profile_writes(GtkWindow* window, std::filesystem::path data_folder, std::string title,
                          std::optional<StartProblem> problem_at_start);

}  // namespace veltanor
