#pragma once
// A copy of the learner's records that outlives the web view's own. WebKit
// deletes a local-storage database it cannot open, for instance when the disk
// is full at start; so beside its folder `localstorage/` the profile keeps
// `localstorage-kept/`: for each database a consistent copy (SQLite's online
// backup) and the identity of the file it was taken from. Before the web view
// gets the profile, a database that is gone, empty or another file than the
// one last copied is put back from its copy; otherwise the copy is renewed.
// After the last window, the copy is renewed again, but only from the very
// file that was handed over: one WebKit replaced meanwhile is never copied.
// Every write goes to a temporary file renamed into place, so a full disk
// leaves the older copy whole.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace veltanor {

// Tells one file from another that later took its name.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long birth_seconds = 0;
    unsigned birth_nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::filesystem::path& file);

// The databases as the web view got them, by file name.
struct HandedOverStorage {
    std::filesystem::path data_folder;
    std::map<std::string, FileIdentity> databases;
};

// Before the web view opens the profile whose data folder is `data_folder`.
HandedOverStorage keep_local_storage_before_use(const std::filesystem::path& data_folder);

// After the last window has closed.
void keep_local_storage_after_use(const HandedOverStorage& handed_over);

}  // namespace veltanor
