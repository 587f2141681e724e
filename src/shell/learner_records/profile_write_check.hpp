#pragma once
// Whether the learner's records can be written into the profile: WebKit
// drops a write it cannot make without telling the page, so the program
// looks for itself. At start it writes a little into the local-storage
// folder for real; at start and during the session it watches the disk.

#include <filesystem>
#include <optional>
#include <string>

namespace veltanor {

// What stops the writes, for the log; nullopt when nothing does.
std::optional<std::string> profile_write_problem_at_start(const std::filesystem::path& data_folder);
std::optional<std::string> profile_write_problem_now(const std::filesystem::path& data_folder);

}  // namespace veltanor
