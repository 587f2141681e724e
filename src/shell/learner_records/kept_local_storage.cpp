#include "src/shell/learner_records/kept_local_storage.hpp"

#include "src/shell/learner_records/local_storage_database.hpp"
#include "src/shell/learner_records/profile_write_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <iostream>
#include <system_error>

namespace veltanor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kept_folder_name = "localstorage-kept";
constexpr const char* temporary_extension = ".writing";
// What earlier versions kept beside each copy; no longer read.
constexpr const char* former_identity_extension = ".identity";

struct Folders {
    fs::path live;
    fs::path kept;
};

Folders folders_of(const fs::path& data_folder) {
    return {local_storage_folder(data_folder), data_folder / kept_folder_name};
}

bool sync_path(const fs::path& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

bool sync_file(const fs::path& file) { return sync_path(file, O_RDONLY); }
bool sync_folder(const fs::path& folder) { return sync_path(folder, O_RDONLY | O_DIRECTORY); }

void remove_quietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

void remove_database_files(const fs::path& database) {
    remove_quietly(database);
    remove_quietly(database.string() + "-wal");
    remove_quietly(database.string() + "-shm");
    remove_quietly(database.string() + "-journal");
}

// Renames the finished `temporary` over `target` and makes both lasting.
bool put_in_place(const fs::path& temporary, const fs::path& target) {
    std::error_code error;
    if (!sync_file(temporary)) return false;
    fs::rename(temporary, target, error);
    return !error && sync_folder(target.parent_path());
}

// Writes `target` anew through a temporary file beside it: `make` fills the
// temporary file; a failure anywhere leaves `target` as it was.
template <typename Make>
bool write_in_place(const fs::path& target, Make make) {
    const fs::path temporary = target.string() + temporary_extension;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    remove_database_files(temporary);
    if (error || !make(temporary)) {
        remove_database_files(temporary);
        return false;
    }
    // The log and index of the file being replaced would be read as this one's.
    remove_quietly(target.string() + "-wal");
    remove_quietly(target.string() + "-shm");
    const bool placed = put_in_place(temporary, target);
    // Whatever is left under the temporary name: SQLite's index and log
    // from the check of the finished file, or the file itself.
    remove_database_files(temporary);
    return placed;
}

bool renew_copy(const Folders& folders, const std::string& name) {
    const fs::path live = folders.live / name;
    remove_quietly((folders.kept / name).string() + former_identity_extension);
    return write_in_place(folders.kept / name, [&](const fs::path& to) { return back_up_database(live, to); });
}

bool restore_copy(const Folders& folders, const std::string& name) {
    const fs::path kept = folders.kept / name;
    return write_in_place(folders.live / name, [&](const fs::path& to) { return back_up_database(kept, to); });
}

// The live database and its copy become one file holding both: what the run
// wrote, and the older records it never saw.
bool join_with_copy(const Folders& folders, const std::string& name) {
    const fs::path live = folders.live / name;
    const fs::path kept = folders.kept / name;
    return write_in_place(live, [&](const fs::path& to) { return join_databases(kept, live, to); }) &&
           renew_copy(folders, name);
}

bool has_records(const fs::path& database) {
    if (condition_of(database) != DatabaseCondition::sound) return false;
    const auto count = record_count(database);
    return count && *count > 0;
}

const char* reason_for(DatabaseCondition condition) {
    return condition == DatabaseCondition::missing ? "was missing" : "was damaged";
}

// A failed write is nearly always a full disk: the log says how full.
std::string free_space_of(const fs::path& folder) {
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) != 0) return "";
    return " (" + std::to_string(static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize) +
           " bytes free on its disk)";
}

void log_line(const std::string& text) { std::cerr << "local storage: " << text << std::endl; }

// Logs `text` and keeps the first trouble of the start for the parent.
void report(HandedOverStorage& handed_over, RecordsTrouble trouble, const std::string& text) {
    log_line(text);
    if (handed_over.trouble == RecordsTrouble::none) {
        handed_over.trouble = trouble;
        handed_over.trouble_text = text;
    }
}

// A live database WebKit cannot use, and its copy: put back what the copy
// holds; whether the database is now sound.
bool put_back(const Folders& folders, const std::string& name, DatabaseCondition condition,
              HandedOverStorage& handed_over) {
    const fs::path kept = folders.kept / name;
    const DatabaseCondition kept_condition = condition_of(kept);
    const std::string what = name + ' ' + reason_for(condition);
    if (kept_condition == DatabaseCondition::sound && has_records(kept)) {
        if (restore_copy(folders, name)) {
            log_line(what + "; restored from the copy of the last run");
            return true;
        }
        report(handed_over, RecordsTrouble::not_kept,
               what + "; its copy could not be put back" + free_space_of(folders.live) +
                   " and is kept for the next start");
        return false;
    }
    if (kept_condition == DatabaseCondition::damaged || kept_condition == DatabaseCondition::not_a_file) {
        report(handed_over, RecordsTrouble::lost, what + " and its copy is damaged too: the records are lost");
        // Nothing SQLite can read, and never a source again.
        if (kept_condition == DatabaseCondition::damaged) remove_database_files(kept);
    } else if (kept_condition == DatabaseCondition::unreadable) {
        report(handed_over, RecordsTrouble::not_kept, what + "; its copy cannot be read now and is left as it is");
    } else if (condition == DatabaseCondition::damaged) {
        report(handed_over, RecordsTrouble::lost, what + " and has no copy to put back: the records are lost");
    }
    return false;
}

void renew_or_report(const Folders& folders, const std::string& name, HandedOverStorage* handed_over) {
    if (renew_copy(folders, name)) return;
    const std::string text = "the copy of " + name + " could not be renewed" + free_space_of(folders.kept) +
                             "; it keeps the records of an earlier run";
    if (handed_over)
        report(*handed_over, RecordsTrouble::not_kept, text);
    else
        log_line(text);
}

}  // namespace

std::optional<FileIdentity> identity_of(const fs::path& file) {
    struct statx status {};
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &status) != 0) return std::nullopt;
    FileIdentity identity;
    identity.device = (static_cast<unsigned long long>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME) {
        identity.birth_seconds = status.stx_btime.tv_sec;
        identity.birth_nanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

HandedOverStorage keep_local_storage_before_use(const fs::path& data_folder) {
    const Folders folders = folders_of(data_folder);
    std::set<std::string> names = database_names_in(folders.live);
    names.merge(database_names_in(folders.kept));

    HandedOverStorage handed_over{data_folder, {}, {}, false, {}, RecordsTrouble::none, {}};
    for (const std::string& name : names) {
        const fs::path live = folders.live / name;
        const DatabaseCondition condition = condition_of(live);
        if (condition == DatabaseCondition::sound) {
            renew_or_report(folders, name, &handed_over);
        } else if (condition == DatabaseCondition::missing || condition == DatabaseCondition::damaged) {
            const bool sound = put_back(folders, name, condition, handed_over);
            // A missing database without a copy to put back is simply new.
            if (!sound && (condition == DatabaseCondition::damaged || fs::exists(folders.kept / name)))
                handed_over.not_put_back.insert(name);
        } else if (condition == DatabaseCondition::unreadable) {
            log_line(name + " cannot be read now; it and its copy are left as they are");
            handed_over.not_put_back.insert(name);
        }
        if (const auto identity = identity_of(live)) handed_over.databases.emplace(name, *identity);
    }
    return handed_over;
}

void note_local_storage_at_close(HandedOverStorage& handed_over) {
    const Folders folders = folders_of(handed_over.data_folder);
    if (profile_write_problem_now(handed_over.data_folder)) handed_over.writes_refused = true;
    if (handed_over.writes_refused) return;
    for (const auto& [name, identity] : handed_over.databases) {
        const auto now = identity_of(folders.live / name);
        if (!now) continue;
        // Still the file WebKit could not use: its going says nothing of the page.
        if (handed_over.not_put_back.contains(name) && *now == identity) continue;
        handed_over.present_at_close.insert(name);
    }
}

void keep_local_storage_after_use(const HandedOverStorage& handed_over) {
    const Folders folders = folders_of(handed_over.data_folder);
    std::set<std::string> names = database_names_in(folders.live);
    for (const auto& entry : handed_over.databases) names.insert(entry.first);
    names.insert(handed_over.not_put_back.begin(), handed_over.not_put_back.end());

    for (const std::string& name : names) {
        const fs::path live = folders.live / name;
        const fs::path kept = folders.kept / name;
        const auto given = handed_over.databases.find(name);
        const DatabaseCondition condition = condition_of(live);
        if (condition == DatabaseCondition::missing) {
            // WebKit removes a database the page emptied when it closes it;
            // one it discarded earlier in the run, or could not use at all,
            // is put back next start.
            if (handed_over.present_at_close.contains(name))
                remove_database_files(kept);
            else if (handed_over.writes_refused && fs::exists(kept))
                log_line(name +
                         " is gone after a run on a disk that refused writes; its copy is kept for the next start");
            continue;
        }
        if (condition != DatabaseCondition::sound) {
            if (fs::exists(kept)) log_line(name + " cannot be read after the run; its copy is kept for the next start");
            continue;
        }
        // The session's records went into a file that lacks the copy's:
        // one WebKit started anew, or one that was not put back.
        const bool replaced_during_run = given != handed_over.databases.end() && identity_of(live) != given->second;
        if ((replaced_during_run || handed_over.not_put_back.contains(name)) && has_records(kept)) {
            if (join_with_copy(folders, name))
                log_line(name + " was started anew during the run; joined with the copy of the last run");
            else
                log_line(name + " was started anew during the run and could not be joined with its copy" +
                         free_space_of(folders.live) + "; the copy is kept for the next start");
        } else {
            renew_or_report(folders, name, nullptr);
        }
        // For a start on a profile that can no longer be written.
        leave_log_files(live);
    }
}

}  // namespace veltanor
