/*
 * Wraps SQLite to judge, read, copy and merge local-storage databases while writing nothing beside
 * them. Connection and Statement each own one handle for a scope. open_for_reading builds a
 * read-only URI connection that is immutable unless a log or journal holds bytes. condition_of
 * runs the full integrity check and classifies the file. record_count and stored_text read
 * ItemTable. back_up_database copies through the online backup and re-checks the result.
 * join_databases starts from such a copy of the newer file and adds from the older one only the
 * keys the newer lacks.
 */
#include "src/shell/learner_records/local_storage_database.hpp"

#include <glib.h>
#include <sqlite3.h>

#include <string_view>
#include <system_error>

namespace veltanor {

namespace fs = std::filesystem;

namespace {

// An open connection, closed with its scope.
class Connection {
public:
    // sqlite3_open_v2 may hand back a handle even when it fails; it is closed and nulled so that
    // the bool operator reports the failure.
    Connection(const std::string& file, int flags) {
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        } else {
            // Another copy of the program may hold it for a moment.
            sqlite3_busy_timeout(db_, 2000);
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }
    // Returns whether the close succeeded, so callers can count an unfinished close as failure;
    // the destructor then closes a null handle, which does nothing.
    bool close() {
        const bool closed = sqlite3_close(db_) == SQLITE_OK;
        db_ = nullptr;
        return closed;
    }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    // The prepare status is kept; stepping a statement that failed to prepare returns that status
    // again, so callers see the failure through step alone.
    Statement(sqlite3* db, const char* sql) { status_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int status() const { return status_; }
    sqlite3_stmt* get() const { return statement_; }
    int step() { return status_ = statement_ ? sqlite3_step(statement_) : status_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    int status_ = SQLITE_ERROR;
};

bool is_damage(int status) {
    // The low byte is the primary result code, so an extended code such as SQLITE_CORRUPT_VTAB
    // reduces to SQLITE_CORRUPT.
    const int primary = status & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool has_item_table(sqlite3* db) {
    Statement lookup(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'ItemTable'");
    // A failed prepare or an error while stepping also gives false.
    return lookup.step() == SQLITE_ROW;
}

bool run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A size that cannot be read counts as no bytes.
bool holds_bytes(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return !error && size > 0;
}

// `file` as an SQLite URI, every byte but the unreserved ones and '/' escaped.
std::string uri_of(const fs::path& file, std::string_view parameters) {
    // For example, `/a b.localstorage` becomes `file:/a%20b.localstorage?immutable=1`. '?' and '#'
    // are escaped, so they can never end the path early.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char byte : file.string()) {
        const auto c = static_cast<unsigned char>(byte);
        if (g_ascii_isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 0xf]);
        }
    }
    return uri.append("?").append(parameters);
}

// A read-only connection that writes nothing beside the file. A database in
// write-ahead-log mode needs its shared-memory index (`-shm`) to be read, and
// SQLite makes one when it is missing, which a full disk refuses: the
// database would seem unreadable though every record is in the file. So a
// database whose log and journal hold nothing is read as it lies, immutable;
// one with a log or journal still holding writes is read through them.
Connection open_for_reading(const fs::path& database) {
    // Either side file holding bytes means writes may still lie outside the main file.
    const bool pending = holds_bytes(database.string() + "-wal") || holds_bytes(database.string() + "-journal");
    return Connection(uri_of(database, pending ? "mode=ro" : "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

}  // namespace

fs::path local_storage_folder(const fs::path& data_folder) { return data_folder / "localstorage"; }

bool is_database_name(const fs::path& file) { return file.extension() == ".localstorage"; }

std::set<std::string> database_names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    // A missing folder or a listing error gives the names found so far, possibly none.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (is_database_name(entry->path())) names.insert(entry->path().filename().string());
    return names;
}

DatabaseCondition condition_of(const fs::path& database) {
    std::error_code error;
    const fs::file_status status = fs::status(database, error);
    // A status that cannot be read also ends here as missing.
    if (!fs::exists(status)) return DatabaseCondition::missing;
    if (!fs::is_regular_file(status)) return DatabaseCondition::not_a_file;
    // A zero-length file is treated like no file at all.
    if (fs::file_size(database, error) == 0 || error) return DatabaseCondition::missing;

    Connection connection = open_for_reading(database);
    // A failed open is not taken as damage, so callers leave such a file and its copy alone.
    if (!connection) return DatabaseCondition::unreadable;
    // The whole check, not the quick one: these databases are small, and a
    // copy must never be taken of one with a fault anywhere in it.
    Statement check(connection.get(), "PRAGMA integrity_check");
    // Only corruption codes mean damage; other failures, such as busy or I/O errors, leave the
    // file unreadable rather than condemned.
    if (check.status() != SQLITE_OK) return is_damage(check.status()) ? DatabaseCondition::damaged : DatabaseCondition::unreadable;
    const int stepped = check.step();
    if (stepped != SQLITE_ROW)
        return is_damage(stepped) ? DatabaseCondition::damaged : DatabaseCondition::unreadable;
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    // The check's first row is exactly "ok" for a clean database; any other text reports a fault.
    return verdict && std::string_view(verdict) == "ok" ? DatabaseCondition::sound : DatabaseCondition::damaged;
}

std::optional<long long> record_count(const fs::path& database) {
    Connection connection = open_for_reading(database);
    if (!connection) return std::nullopt;
    Statement schema(connection.get(), "SELECT count(*) FROM sqlite_schema");
    // Reading the schema makes SQLite read the file's header; a failure there gives nothing rather
    // than zero, while a database without ItemTable counts as holding zero records.
    if (schema.step() != SQLITE_ROW) return std::nullopt;
    if (!has_item_table(connection.get())) return 0;
    Statement count(connection.get(), "SELECT count(*) FROM ItemTable");
    if (count.step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(count.get(), 0);
}

std::optional<std::string> stored_text(const fs::path& database, const std::string& key) {
    if (condition_of(database) != DatabaseCondition::sound) return std::nullopt;
    Connection connection = open_for_reading(database);
    if (!connection || !has_item_table(connection.get())) return std::nullopt;
    Statement lookup(connection.get(), "SELECT value FROM ItemTable WHERE key = ?1");
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    sqlite3_bind_text(lookup.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (lookup.step() != SQLITE_ROW) return std::nullopt;
    const void* bytes = sqlite3_column_blob(lookup.get(), 0);
    const int size = sqlite3_column_bytes(lookup.get(), 0);
    if (sqlite3_column_type(lookup.get(), 0) == SQLITE_TEXT)
        return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    // A blob is read as UTF-16 code units in host order, so its byte count must be even: 6 bytes
    // give 3 units. Text that does not convert gives nothing.
    if (!bytes || size % 2 != 0) return std::nullopt;
    gchar* text = g_utf16_to_utf8(static_cast<const gunichar2*>(bytes), size / 2, nullptr, nullptr, nullptr);
    if (!text) return std::nullopt;
    std::string result(text);
    g_free(text);
    return result;
}

void leave_log_files(const fs::path& database) {
    // A plain read-only open rather than open_for_reading, so the read goes through SQLite's usual
    // handling of the files beside the database; every result is ignored.
    Connection connection(database.string(), SQLITE_OPEN_READONLY);
    if (connection) Statement(connection.get(), "SELECT count(*) FROM sqlite_schema").step();
}

bool back_up_database(const fs::path& from, const fs::path& to) {
    bool copied = false;
    {
        Connection source = open_for_reading(from);
        Connection target(to.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (source && target) {
            if (sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main")) {
                const int stepped = sqlite3_backup_step(backup, -1);
                copied = sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
            }
        }
        // A target that fails to close makes the copy count as failed.
        copied = target.close() && copied;
    }
    // The finished copy is checked as a whole, so a source that reads but copies badly still gives
    // false.
    return copied && condition_of(to) == DatabaseCondition::sound;
}

bool join_databases(const fs::path& older, const fs::path& newer, const fs::path& to) {
    // The newer file is the base, and its value wins for a shared key. For example, older {a:1,
    // b:2} and newer {a:9} join to {a:9, b:2}.
    if (!back_up_database(newer, to)) return false;
    bool joined = false;
    {
        Connection target(to.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
        // A copy without ItemTable is not joined and the call fails.
        if (target && has_item_table(target.get())) {
            Statement attach(target.get(), "ATTACH DATABASE ?1 AS older");
            // Attached immutable, so reading the older file writes nothing beside it.
            const std::string older_uri = uri_of(older, "immutable=1");
            sqlite3_bind_text(attach.get(), 1, older_uri.c_str(), -1, SQLITE_TRANSIENT);
            joined = attach.step() == SQLITE_DONE &&
                     run(target.get(),
                         "INSERT INTO main.ItemTable (key, value) SELECT key, value FROM older.ItemTable "
                         "WHERE key NOT IN (SELECT key FROM main.ItemTable)");
        }
        joined = target.close() && joined;
    }
    // The joined file must pass the full check before the caller puts it in place.
    return joined && condition_of(to) == DatabaseCondition::sound;
}

}  // namespace veltanor
