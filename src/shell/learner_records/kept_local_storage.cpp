#include "src/shell/learner_records/kept_local_storage.hpp"

#include "src/shell/learner_records/local_storage_database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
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

    HandedOverStorage handed_over{data_folder, {}, {}};
    for (const std::string& name : names) {
        const fs::path live = folders.live / name;
        const DatabaseCondition condition = condition_of(live);
        if (condition == DatabaseCondition::sound) {
            renew_copy(folders, name);
        } else if (condition == DatabaseCondition::missing || condition == DatabaseCondition::damaged) {
            // A copy without records has nothing to put back.
            if (has_records(folders.kept / name)) {
                if (restore_copy(folders, name))
                    std::cerr << "local storage: " << name << ' ' << reason_for(condition)
                              << "; restored from the copy of the last run" << std::endl;
                else
                    std::cerr << "local storage: " << name << ' ' << reason_for(condition)
                              << "; its copy could not be put back" << std::endl;
            } else if (condition == DatabaseCondition::damaged) {
                std::cerr << "local storage: " << name << " is damaged and has no copy to put back" << std::endl;
            }
        }
        if (const auto identity = identity_of(live)) handed_over.databases.emplace(name, *identity);
    }
    return handed_over;
}

void note_local_storage_at_close(HandedOverStorage& handed_over) {
    const Folders folders = folders_of(handed_over.data_folder);
    for (const auto& [name, identity] : handed_over.databases)
        if (identity_of(folders.live / name)) handed_over.present_at_close.insert(name);
}

void keep_local_storage_after_use(const HandedOverStorage& handed_over) {
    const Folders folders = folders_of(handed_over.data_folder);
    std::set<std::string> names = database_names_in(folders.live);
    for (const auto& entry : handed_over.databases) names.insert(entry.first);

    for (const std::string& name : names) {
        const fs::path live = folders.live / name;
        const fs::path kept = folders.kept / name;
        const auto given = handed_over.databases.find(name);
        const DatabaseCondition condition = condition_of(live);
        if (condition == DatabaseCondition::missing) {
            // WebKit removes a database the page emptied when it closes it;
            // one it discarded earlier in the run is put back next start.
            if (handed_over.present_at_close.contains(name)) remove_database_files(kept);
            continue;
        }
        if (condition != DatabaseCondition::sound) continue;
        const bool replaced_during_run = given != handed_over.databases.end() && identity_of(live) != given->second;
        if (replaced_during_run && has_records(kept)) {
            if (join_with_copy(folders, name))
                std::cerr << "local storage: " << name
                          << " was started anew during the run; joined with the copy of the last run" << std::endl;
        } else {
            renew_copy(folders, name);
        }
    }
}

}  // namespace veltanor
