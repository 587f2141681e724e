#pragma once
// WebKit's local-storage databases as files: where they lie, whether SQLite
// can read one whole, how many records it holds, and the ways to copy or join
// two of them. WebKit keeps each origin's records in the table ItemTable
// (key, value); nothing here writes a database WebKit has open.

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace veltanor {

// WebKit's local-storage folder in a profile's data folder.
std::filesystem::path local_storage_folder(const std::filesystem::path& data_folder);

// Whether `file` is named as one of WebKit's local-storage databases.
bool is_database_name(const std::filesystem::path& file);

// The names of the entries in `folder` named as databases, whatever they are.
std::set<std::string> database_names_in(const std::filesystem::path& folder);

enum class DatabaseCondition {
    missing,     // no file under the name, or an empty one
    not_a_file,  // a folder or something else that is not a regular file
    damaged,     // not a database, or SQLite's own check finds a fault in it
    unreadable,  // SQLite cannot read it now (locked, no permission): left alone
    sound,       // it opens and passes SQLite's check
};

DatabaseCondition condition_of(const std::filesystem::path& database);

// The number of records in a sound database; nullopt when it cannot be read.
std::optional<long long> record_count(const std::filesystem::path& database);

// The value stored under `key` as text (WebKit stores UTF-16), if any.
std::optional<std::string> stored_text(const std::filesystem::path& database, const std::string& key);

// Reads `database` as WebKit does, which leaves its write-ahead log and
// index beside it: through them alone SQLite can read a database in WAL mode
// on a disk that has since become read-only.
void leave_log_files(const std::filesystem::path& database);

// A consistent copy of `from` (its write-ahead log included) as the new file
// `to`, through SQLite's online backup, checked once written.
bool back_up_database(const std::filesystem::path& from, const std::filesystem::path& to);

// The new file `to`: every record of `newer`, and those of `older` whose key
// `newer` lacks.
bool join_databases(const std::filesystem::path& older, const std::filesystem::path& newer,
                    const std::filesystem::path& to);

}  // namespace veltanor
