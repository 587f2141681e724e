/*
 * Keeps a second folder beside the web view's local-storage folder, holding a copy of each
 * `.localstorage` database and a small text record of the identity of the live file that copy was
 * taken from. Before use, the kept folder is walked first. A copy is restored over a live database
 * that is missing, zero-length, or whose identity differs from the recorded one. Then every
 * non-empty live database has its copy renewed, and its identity is noted in the returned
 * HandedOverStorage, which after use decides which live files may renew their copies. Every write
 * goes through a `.writing` temporary that is synced, renamed into place, and followed by a sync
 * of its folder.
 */
#include "src/shell/kept_local_storage.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <system_error>

namespace veltanor {

namespace fs = std::filesystem;

namespace {

constexpr const char* live_folder_name = "localstorage";
constexpr const char* kept_folder_name = "localstorage-kept";
// Only files ending in this count as databases; the other two suffixes are appended to the whole
// name, so `a.localstorage` gets `a.localstorage.identity` and `a.localstorage.writing`.
constexpr const char* database_extension = ".localstorage";
constexpr const char* identity_extension = ".identity";
constexpr const char* temporary_extension = ".writing";

struct Folders {
    fs::path live;
    fs::path kept;
};

Folders folders_of(const fs::path& data_folder) {
    return {data_folder / live_folder_name, data_folder / kept_folder_name};
}

// Opens, fsyncs and closes; the descriptor is closed even when fsync failed, and a failure of any
// of the three steps gives false.
bool sync_path(const fs::path& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

bool sync_file(const fs::path& file) { return sync_path(file, O_RDONLY); }
// A renamed entry lasts only once the folder holding it is synced, hence the O_DIRECTORY open.
bool sync_folder(const fs::path& folder) { return sync_path(folder, O_RDONLY | O_DIRECTORY); }

void remove_quietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// Renames the finished `temporary` over `target` and makes both lasting.
bool put_in_place(const fs::path& temporary, const fs::path& target) {
    std::error_code error;
    // Synced before the rename, so after a crash the target's name never points at bytes not yet
    // on disk.
    if (!sync_file(temporary)) return false;
    fs::rename(temporary, target, error);
    return !error && sync_folder(target.parent_path());
}

// A size that cannot be read, most often because the file is absent, counts the same as zero
// bytes.
bool is_missing_or_empty(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error || size == 0;
}

// A consistent copy of the database `from` (its write-ahead log included) as
// the new file `to`, through SQLite's online backup; false when any step fails.
bool back_up_database(const fs::path& from, const fs::path& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    bool copied = false;
    // When the source fails to open, the target is never tried and stays null; closing a null
    // handle does nothing.
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
            // A count of -1 copies every page in one step; SQLITE_DONE means the whole database
            // went across.
            const int stepped = sqlite3_backup_step(backup, -1);
            copied = sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
        }
    }
    sqlite3_close(source);
    // A target that fails to close also makes the copy count as failed.
    copied = sqlite3_close(target) == SQLITE_OK && copied;
    return copied;
}

// Reads the four whitespace-separated numbers written by record_identity; a missing file or any
// field that does not parse yields nothing, which callers take as no record.
std::optional<FileIdentity> recorded_identity(const fs::path& record) {
    std::ifstream in(record);
    FileIdentity identity;
    if (!(in >> identity.device >> identity.inode >> identity.birth_seconds >> identity.birth_nanoseconds))
        return std::nullopt;
    return identity;
}

// Writes one line such as `8 12 0 0`; the stream is flushed and checked before the rename, so a
// refused write leaves the older record whole.
bool record_identity(const fs::path& record, const FileIdentity& identity) {
    const fs::path temporary = record.string() + temporary_extension;
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << identity.device << ' ' << identity.inode << ' ' << identity.birth_seconds << ' '
            << identity.birth_nanoseconds << '\n';
        out.flush();
        if (!out) {
            out.close();
            remove_quietly(temporary);
            return false;
        }
    }
    if (put_in_place(temporary, record)) return true;
    remove_quietly(temporary);
    return false;
}

// The kept copy of `name` renewed from the live database.
void renew_copy(const Folders& folders, const std::string& name) {
    const fs::path live = folders.live / name;
    const fs::path kept = folders.kept / name;
    const fs::path temporary = kept.string() + temporary_extension;
    // Taken before the backup, so the recorded identity is that of the file the copy is read from.
    const auto identity = identity_of(live);
    std::error_code error;
    fs::create_directories(folders.kept, error);
    // Clears a temporary left by an interrupted attempt, since SQLite would otherwise open it as
    // an existing database.
    remove_quietly(temporary);
    if (!identity || error || !back_up_database(live, temporary) || !put_in_place(temporary, kept)) {
        remove_quietly(temporary);
        return;
    }
    // Recorded only after the copy is in place.
    record_identity(kept.string() + identity_extension, *identity);
}

// The live database `name` put back from its kept copy.
bool restore_copy(const Folders& folders, const std::string& name) {
    const fs::path live = folders.live / name;
    const fs::path kept = folders.kept / name;
    const fs::path temporary = live.string() + temporary_extension;
    std::error_code error;
    fs::create_directories(folders.live, error);
    remove_quietly(temporary);
    // A plain byte copy of the kept file; the trailing `|| error` also catches failure reported
    // only through the error code.
    if (error || !fs::copy_file(kept, temporary, fs::copy_options::overwrite_existing, error) || error) {
        remove_quietly(temporary);
        return false;
    }
    // The log and index of the file being replaced would be read as this one's.
    remove_quietly(live.string() + "-wal");
    remove_quietly(live.string() + "-shm");
    if (!put_in_place(temporary, live)) {
        remove_quietly(temporary);
        return false;
    }
    // Without this, the next start would compare the restored file against the identity of the
    // file it replaced, find them different and restore again.
    if (const auto identity = identity_of(live)) record_identity(kept.string() + identity_extension, *identity);
    return true;
}

bool is_database_name(const fs::path& file) { return file.extension() == database_extension; }

}  // namespace

std::optional<FileIdentity> identity_of(const fs::path& file) {
    struct statx status {};
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &status) != 0) return std::nullopt;
    FileIdentity identity;
    // Major in the upper 32 bits and minor in the lower: major 8, minor 1 gives (8 << 32) | 1.
    identity.device = (static_cast<unsigned long long>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    // Birth time stays zero when the file system does not report it; only device and inode then
    // tell files apart.
    if (status.stx_mask & STATX_BTIME) {
        identity.birth_seconds = status.stx_btime.tv_sec;
        identity.birth_nanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

HandedOverStorage keep_local_storage_before_use(const fs::path& data_folder) {
    const Folders folders = folders_of(data_folder);
    std::error_code error;
    // Put back what is gone, empty or replaced.
    for (fs::directory_iterator entry(folders.kept, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& kept = entry->path();
        if (!is_database_name(kept) || is_missing_or_empty(kept)) continue;
        const std::string name = kept.filename().string();
        const fs::path live = folders.live / name;
        const auto recorded = recorded_identity(kept.string() + identity_extension);
        // A failed identity_of on the live file yields nothing, which differs from any record, so
        // a recorded database whose live file vanished also counts as replaced.
        const bool replaced = recorded && identity_of(live) != recorded;
        if (!is_missing_or_empty(live) && !replaced) continue;
        if (restore_copy(folders, name))
            std::cerr << "local storage: " << name << " restored from the copy of the last run" << std::endl;
    }
    // Renew the copies of the rest, and note what the web view gets.
    HandedOverStorage handed_over{data_folder, {}};
    error.clear();
    for (fs::directory_iterator entry(folders.live, error), end; !error && entry != end; entry.increment(error)) {
        if (!is_database_name(entry->path()) || is_missing_or_empty(entry->path())) continue;
        const std::string name = entry->path().filename().string();
        renew_copy(folders, name);
        if (const auto identity = identity_of(entry->path())) handed_over.databases.emplace(name, *identity);
    }
    return handed_over;
}

void keep_local_storage_after_use(const HandedOverStorage& handed_over) {
    const Folders folders = folders_of(handed_over.data_folder);
    std::error_code error;
    for (fs::directory_iterator entry(folders.live, error), end; !error && entry != end; entry.increment(error)) {
        if (!is_database_name(entry->path()) || is_missing_or_empty(entry->path())) continue;
        const std::string name = entry->path().filename().string();
        const auto given = handed_over.databases.find(name);
        const fs::path kept = folders.kept / name;
        // A database new in this run may be kept when there was nothing to
        // lose; one WebKit replaced meanwhile is never copied.
        const bool same_file =
            given != handed_over.databases.end() ? identity_of(entry->path()) == given->second : !fs::exists(kept);
        if (same_file) renew_copy(folders, name);
    }
}

}  // namespace veltanor
