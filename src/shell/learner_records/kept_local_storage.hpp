#pragma once
// A copy of the learner's records that outlives the web view's own. WebKit
// deletes a local-storage database it cannot open (a full disk at start, a
// damaged file), so beside its folder `localstorage/` the profile keeps
// `localstorage-kept/`, a consistent copy of each database (SQLite's online
// backup), taken only from a database that passes SQLite's own check.
//
// Before the web view gets the profile, a database that is missing or
// damaged is put back from a sound copy; a sound database is never replaced,
// so a profile copied, moved or restored, on whatever disk, keeps what it
// holds; then the copies are renewed from the sound databases. A copy that
// cannot be put back (a full disk) waits for the next start; what cannot be
// kept or is lost is logged, and kept for the parent's notice.
//
// After the last window, once WebKit's processes have written everything out,
// the copies are renewed again. A database WebKit replaced during the run
// (it started from nothing after discarding one it could not open) is joined
// with the copy, so neither the older records nor the session's are lost; one
// WebKit removed at its close because the page emptied it takes its copy
// with it, so what was reset stays reset; one WebKit discarded because it
// could not read it never does.
// Every write goes to a temporary file renamed into place, so a full disk
// leaves the older copy whole.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace veltanor {

// Tells one file from another that took its name during one run; never
// compared across runs, when a profile may have been copied or moved.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long birth_seconds = 0;
    unsigned birth_nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::filesystem::path& file);

// What the parent is to be told about the records at start.
enum class RecordsTrouble {
    none,
    not_kept,  // the copy could not be renewed or put back: it waits for space
    lost,      // a database and its copy are both beyond reading
};

// The databases as the web view got them, by file name.
struct HandedOverStorage {
    std::filesystem::path data_folder;
    std::map<std::string, FileIdentity> databases;
    // Those handed over in a state WebKit discards (empty, damaged, or not
    // readable) because their copy could not be put back: their going is no
    // sign that the page emptied its storage, and the copy waits for the
    // next start.
    std::set<std::string> not_put_back;
    // Whether the disk refused writes at start or at the close: WebKit then
    // discards even a sound database it cannot open, so none of them going
    // is taken for the page emptying its storage.
    bool writes_refused = false;
    // Those still in place while the last window closed, before WebKit
    // closed them, as the page's own records (not one of `not_put_back`).
    std::set<std::string> present_at_close;
    RecordsTrouble trouble = RecordsTrouble::none;
    // What happened, for the log and the notice; empty without trouble.
    std::string trouble_text;
};

// Before the web view opens the profile whose data folder is `data_folder`.
HandedOverStorage keep_local_storage_before_use(const std::filesystem::path& data_folder);

// While the last window closes, its web view still running.
void note_local_storage_at_close(HandedOverStorage& handed_over);

// Once the web view and WebKit's network process are gone.
void keep_local_storage_after_use(const HandedOverStorage& handed_over);

}  // namespace veltanor
