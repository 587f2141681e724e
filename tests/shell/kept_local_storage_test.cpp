// The copy of the learner's local storage, on real files and SQLite
// databases like WebKit's: a database put back when it is gone, empty or
// another file than the one copied, and never copied from a replacement.
// (tests/host/full-disk.test.sh runs the same with the real web view.)

#include "src/shell/kept_local_storage.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace veltanor {
namespace {

namespace fs = std::filesystem;

constexpr const char* database = "veltanor_veltanor.localhost_0.localstorage";

// A database with WebKit's table holding one row.
void write_database(const fs::path& file, const std::string& value) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql =
        "PRAGMA journal_mode=WAL; CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, "
        "value BLOB NOT NULL ON CONFLICT FAIL); INSERT INTO ItemTable VALUES ('record', '" +
        value + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Another file under the name (made while the old one still exists, so it
// cannot get the old one's inode).
void replace_database(const fs::path& file, const std::string& value) {
    const fs::path other = file.string() + ".other";
    write_database(other, value);
    fs::rename(other, file);
}

std::string stored_value(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string value = "(none)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "SELECT value FROM ItemTable WHERE key = 'record'",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &value, nullptr);
    sqlite3_close(db);
    return value;
}

class KeptLocalStorage : public ::testing::Test {
protected:
    KeptLocalStorage() {
        char pattern[] = "/tmp/kept-local-storage-XXXXXX";
        data_ = mkdtemp(pattern);
    }
    ~KeptLocalStorage() override { fs::remove_all(data_); }
    fs::path live() const { return data_ / "localstorage" / database; }
    fs::path kept() const { return data_ / "localstorage-kept" / database; }

    fs::path data_;
};

TEST_F(KeptLocalStorage, PutsBackWhatIsGoneEmptyOrReplaced) {
    write_database(live(), "first");
    const HandedOverStorage first = keep_local_storage_before_use(data_);
    EXPECT_EQ(stored_value(kept()), "first");
    EXPECT_TRUE(first.databases.contains(database));

    // Gone, as WebKit leaves a database it could not open.
    fs::remove(live());
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored_value(live()), "first");

    // Empty.
    std::ofstream(live(), std::ios::trunc).close();
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored_value(live()), "first");

    // Another file under the name, with only what came after.
    replace_database(live(), "newer, alone");
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored_value(live()), "first");
}

TEST_F(KeptLocalStorage, RenewsTheCopyOnlyFromTheFileHandedOver) {
    write_database(live(), "first");
    const HandedOverStorage handed_over = keep_local_storage_before_use(data_);

    // The same file, written during the run: the copy follows it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE ItemTable SET value = 'second'", nullptr, nullptr, nullptr), SQLITE_OK);
    keep_local_storage_after_use(handed_over);
    EXPECT_EQ(stored_value(kept()), "second");
    sqlite3_close(db);

    // WebKit replaced it during the run: the copy stays as it was.
    replace_database(live(), "replacement");
    keep_local_storage_after_use(handed_over);
    EXPECT_EQ(stored_value(kept()), "second");
}

}  // namespace
}  // namespace veltanor
