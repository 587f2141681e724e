#include "src/shell/learner_records/profile_write_check.hpp"

#include "src/shell/learner_records/local_storage_database.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace veltanor {

namespace fs = std::filesystem;

namespace {

// Room for a few of SQLite's transactions and its write-ahead log: below it,
// the next write may well fail.
constexpr unsigned long long least_free_bytes = 256 * 1024;
// The size of the trial write at start, as much as a transaction may need.
constexpr std::size_t trial_bytes = 64 * 1024;

std::string quoted(const fs::path& path) {
    std::string text(1, '"');
    text.append(path.string()).push_back('"');
    return text;
}

// Writes and removes a file of `trial_bytes` in `folder`. Not synced, to
// keep the start quick: file systems reserve the space as they take the
// write, and the free space is looked at besides.
std::optional<std::string> trial_write(const fs::path& folder) {
    const fs::path trial = folder / (".write-check-" + std::to_string(getpid()));
    const int fd = open(trial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return quoted(folder) + " cannot be written: " + std::strerror(errno);
    const std::vector<char> block(trial_bytes, 0);
    int failure = 0;
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) failure = errno ? errno : ENOSPC;
    if (close(fd) != 0 && !failure) failure = errno;
    unlink(trial.c_str());
    if (failure) return quoted(folder) + " cannot be written: " + std::strerror(failure);
    return std::nullopt;
}

// The size of the databases in `folder`, their logs included.
unsigned long long database_bytes(const fs::path& folder) {
    unsigned long long total = 0;
    std::error_code error;
    for (const std::string& name : database_names_in(folder))
        for (const char* suffix : {"", "-wal"}) {
            const auto size = fs::file_size(folder / (name + suffix), error);
            if (!error) total += size;
        }
    return total;
}

// A link that leads nowhere (its disk not there, its folder moved) stands
// where a folder is to be made: said as such, not as the name being taken.
std::optional<std::string> dangling_link_among(const fs::path& data_folder, const fs::path& live) {
    std::error_code error;
    for (const fs::path& folder : {data_folder, live}) {
        if (!fs::is_symlink(fs::symlink_status(folder, error)) || fs::exists(folder, error)) continue;
        const fs::path target = fs::read_symlink(folder, error);
        return "the folder " + quoted(folder) + " is a link to " + quoted(target) + ", which does not exist";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> profile_write_problem_at_start(const fs::path& data_folder) {
    const fs::path live = local_storage_folder(data_folder);
    if (auto problem = dangling_link_among(data_folder, live)) return problem;
    std::error_code error;
    fs::create_directories(live, error);
    if (error || !fs::is_directory(live))
        return "the local-storage folder " + quoted(live) + " cannot be made: " +
               (error ? error.message() : std::string("a file has its name"));
    for (const std::string& name : database_names_in(live))
        if (!fs::is_regular_file(live / name, error)) return "the database " + quoted(live / name) + " is not a file";
    if (auto problem = trial_write(live)) return problem;
    return profile_write_problem_now(data_folder);
}

std::optional<std::string> profile_write_problem_now(const fs::path& data_folder) {
    struct statvfs disk {};
    if (statvfs(data_folder.c_str(), &disk) != 0) return std::nullopt;
    if (disk.f_flag & ST_RDONLY) return "the disk holding " + quoted(data_folder) + " is read-only";
    const unsigned long long free_bytes = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
    if (free_bytes < least_free_bytes)
        return "the disk holding " + quoted(data_folder) + " is full (" + std::to_string(free_bytes) + " bytes free)";
    // The safety copy is written whole beside the old one before it replaces it.
    const unsigned long long copy_bytes = database_bytes(local_storage_folder(data_folder));
    if (free_bytes < least_free_bytes + copy_bytes)
        return "the disk holding " + quoted(data_folder) + " has " + std::to_string(free_bytes) +
               " bytes free, too little for a copy of the records (" + std::to_string(copy_bytes) + " bytes)";
    return std::nullopt;
}

}  // namespace veltanor
