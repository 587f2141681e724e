// The copy of the learner's local storage, on real files and SQLite
// databases like WebKit's: what is put back at start, what is never replaced,
// and what the copy becomes at the end of a run.
// (tests/host/kept-storage.test.sh runs the same cases with the real web view.)

#include "src/shell/learner_records/kept_local_storage.hpp"
#include "src/shell/learner_records/local_storage_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace veltanor {
namespace {

namespace fs = std::filesystem;

constexpr const char* database = "veltanor_veltanor.localhost_0.localstorage";

void run_sql(const fs::path& file, const std::string& sql) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A database with WebKit's table, holding `value` under "record" and
// enough other rows to fill several pages.
void write_database(const fs::path& file, const std::string& value) {
    run_sql(file,
            "PRAGMA journal_mode=WAL; CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY "
            "NOT NULL ON CONFLICT FAIL, value BLOB NOT NULL ON CONFLICT FAIL); "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO ItemTable SELECT 'filler ' || i, randomblob(100) FROM n; "
            "INSERT INTO ItemTable VALUES ('record', '" +
                value + "');");
}

void set_record(const fs::path& file, const std::string& key, const std::string& value) {
    run_sql(file, "INSERT INTO ItemTable VALUES ('" + key + "', '" + value + "')");
}

// Another file under the name (made while the old one still exists, so it
// cannot get the old one's inode), as a copied or restored profile has.
void replace_database(const fs::path& file, const std::function<void(const fs::path&)>& write) {
    const fs::path other = file.string() + ".other";
    write(other);
    fs::rename(other, file);
}

std::string stored(const fs::path& file, const std::string& key = "record") {
    return stored_text(file, key).value_or("(none)");
}

void overwrite(const fs::path& file, std::uintmax_t offset, std::uintmax_t length) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(offset));
    for (std::uintmax_t i = 0; i < length; ++i) out.put(static_cast<char>(0x5a ^ (i * 37)));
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

    // One run: the start, what the web view does meanwhile, the close.
    void run_once(const std::function<void()>& during = [] {}, const std::function<void()>& after_close = [] {}) {
        HandedOverStorage handed_over = keep_local_storage_before_use(data_);
        during();
        note_local_storage_at_close(handed_over);
        after_close();
        keep_local_storage_after_use(handed_over);
    }

    fs::path data_;
};

TEST_F(KeptLocalStorage, PutsBackWhatIsMissingEmptiedOrDamaged) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> harm;
    };
    const Case cases[] = {
        {"gone", [](const fs::path& file) { fs::remove(file); }},
        {"emptied", [](const fs::path& file) { std::ofstream(file, std::ios::trunc).close(); }},
        {"its second page overwritten", [](const fs::path& file) { overwrite(file, 4096, 4096); }},
        {"its header overwritten", [](const fs::path& file) { overwrite(file, 0, 100); }},
        {"garbage over the whole file", [](const fs::path& file) { overwrite(file, 0, fs::file_size(file)); }},
    };
    for (const Case& harm : cases) {
        SCOPED_TRACE(harm.name);
        fs::remove_all(data_ / "localstorage");
        fs::remove_all(data_ / "localstorage-kept");
        write_database(live(), "first");
        run_once([&] { set_record(live(), "record", "second"); });
        EXPECT_EQ(stored(kept()), "second");

        harm.harm(live());
        testing::internal::CaptureStderr();
        keep_local_storage_before_use(data_);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("restored from the copy"), std::string::npos);
        EXPECT_EQ(condition_of(live()), DatabaseCondition::sound);
        EXPECT_EQ(stored(live()), "second");
        EXPECT_EQ(stored(kept()), "second");
    }
}

TEST_F(KeptLocalStorage, NeverRenewsTheCopyFromADamagedDatabase) {
    write_database(live(), "first");
    run_once([&] {
        // Damaged while the run goes on: the copy stays as it was.
        overwrite(live(), 4096, 4096);
    });
    EXPECT_EQ(stored(kept()), "first");
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored(live()), "first");
}

TEST_F(KeptLocalStorage, NeverReplacesASoundDatabaseWithItsCopy) {
    write_database(live(), "first");
    run_once();
    // The profile copied or restored elsewhere: other files, other inodes,
    // perhaps another disk; the database holds a write the copy lacks.
    replace_database(live(), [](const fs::path& file) {
        write_database(file, "first");
        set_record(file, "newest", "written just before the close");
    });
    replace_database(kept(), [](const fs::path& file) { write_database(file, "first"); });
    run_once();
    EXPECT_EQ(stored(live(), "newest"), "written just before the close");
    EXPECT_EQ(stored(kept(), "newest"), "written just before the close");
}

TEST_F(KeptLocalStorage, JoinsADatabaseWebKitStartedAnewWithTheCopy) {
    write_database(live(), "first");
    run_once();
    // WebKit discarded the database it could not open, and the page's
    // writes went into a new one.
    run_once([&] {
        fs::remove(live());
        run_sql(live(), "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL); "
                        "INSERT INTO ItemTable VALUES ('session', 'written this run')");
    });
    for (const fs::path& file : {live(), kept()}) {
        EXPECT_EQ(stored(file), "first");
        EXPECT_EQ(stored(file, "session"), "written this run");
    }
}

TEST_F(KeptLocalStorage, WhatWebKitRemovesAtItsCloseStaysRemoved) {
    write_database(live(), "first");
    run_once();
    // The page emptied its storage; WebKit removes the file as it closes.
    run_once([] {}, [&] { fs::remove(live()); });
    EXPECT_FALSE(fs::exists(kept()));
    testing::internal::CaptureStderr();
    keep_local_storage_before_use(data_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(live()));

    // Discarded earlier in the run (gone before the close): put back next time.
    write_database(live(), "again");
    run_once();
    run_once([&] { fs::remove(live()); });
    EXPECT_EQ(stored(kept()), "again");
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored(live()), "again");
}

TEST_F(KeptLocalStorage, ACopyWithoutRecordsPutsNothingBack) {
    run_sql(live(), "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL)");
    run_once();
    fs::remove(live());
    testing::internal::CaptureStderr();
    keep_local_storage_before_use(data_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(live()));
}

TEST_F(KeptLocalStorage, LeavesAFolderUnderTheDatabasesNameAlone) {
    write_database(live(), "first");
    run_once();
    fs::remove(live());
    fs::create_directories(live() / "inside");
    run_once();
    EXPECT_TRUE(fs::is_directory(live() / "inside"));
    EXPECT_EQ(stored(kept()), "first");
}

// Files in `folder`, by name.
std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A disk that refuses the next write of `file`: the temporary file it is
// written through cannot be made (its name taken by a folder that holds
// something). Gone again once `refusal` is removed.
fs::path refuse_writes_of(const fs::path& file) {
    const fs::path refusal = file.string() + ".writing";
    fs::create_directories(refusal / "inside");
    return refusal;
}

TEST_F(KeptLocalStorage, ReadsTheCopyWithoutWritingBesideIt) {
    // WebKit's databases and so their copies are in write-ahead-log mode,
    // whose index file a full disk would refuse.
    write_database(live(), "first");
    run_once();
    const auto before = files_in(kept().parent_path());
    fs::remove(live());
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored(live()), "first");
    EXPECT_EQ(files_in(kept().parent_path()), before);
}

TEST_F(KeptLocalStorage, AFolderNameWithMarksOfAnAddress) {
    const fs::path top = data_;
    data_ /= "a profile?#%25 ü";
    write_database(live(), "first");
    run_once();
    overwrite(live(), 0, 100);
    keep_local_storage_before_use(data_);
    EXPECT_EQ(stored(live()), "first");
    data_ = top;
}

TEST_F(KeptLocalStorage, ACopyThatCannotBePutBackWaitsForTheNextStart) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> harm;
    };
    const Case cases[] = {
        {"emptied", [](const fs::path& file) { std::ofstream(file, std::ios::trunc).close(); }},
        {"its second page overwritten", [](const fs::path& file) { overwrite(file, 4096, 4096); }},
        {"its header overwritten", [](const fs::path& file) { overwrite(file, 0, 100); }},
    };
    for (const Case& harm : cases) {
        SCOPED_TRACE(harm.name);
        fs::remove_all(data_ / "localstorage");
        fs::remove_all(data_ / "localstorage-kept");
        write_database(live(), "first");
        run_once();
        harm.harm(live());
        const fs::path refusal = refuse_writes_of(live());
        testing::internal::CaptureStderr();
        HandedOverStorage handed_over = keep_local_storage_before_use(data_);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("its copy could not be put back"), std::string::npos) << log;
        EXPECT_EQ(handed_over.trouble, RecordsTrouble::not_kept);
        // WebKit removes the database it cannot use as it closes.
        note_local_storage_at_close(handed_over);
        fs::remove(live());
        keep_local_storage_after_use(handed_over);
        EXPECT_EQ(stored(kept()), "first");

        fs::remove_all(refusal);
        keep_local_storage_before_use(data_);
        EXPECT_EQ(stored(live()), "first");
    }
}

TEST_F(KeptLocalStorage, SessionRecordsInADatabaseNotPutBackJoinTheCopy) {
    write_database(live(), "first");
    run_once();
    std::ofstream(live(), std::ios::trunc).close();
    const fs::path refusal = refuse_writes_of(live());
    HandedOverStorage handed_over = keep_local_storage_before_use(data_);
    // Space came back during the run, and WebKit wrote into the empty file.
    fs::remove_all(refusal);
    run_sql(live(),
            "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL); "
            "INSERT INTO ItemTable VALUES ('session', 'written this run')");
    note_local_storage_at_close(handed_over);
    keep_local_storage_after_use(handed_over);
    EXPECT_EQ(stored(kept()), "first");
    EXPECT_EQ(stored(kept(), "session"), "written this run");
}

TEST_F(KeptLocalStorage, SaysWhenRecordsAreLost) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> harm_live;
        std::function<void(const fs::path&)> harm_copy;
        const char* log;
    };
    const auto garbage = [](const fs::path& file) { overwrite(file, 0, fs::file_size(file)); };
    const Case cases[] = {
        {"the database gone, the copy garbage", [](const fs::path& file) { fs::remove(file); }, garbage,
         "was missing and its copy is damaged too: the records are lost"},
        {"both damaged", garbage, garbage, "was damaged and its copy is damaged too: the records are lost"},
        {"the database damaged, no copy", garbage, [](const fs::path& file) { fs::remove(file); },
         "was damaged and has no copy to put back: the records are lost"},
    };
    for (const Case& harm : cases) {
        SCOPED_TRACE(harm.name);
        fs::remove_all(data_ / "localstorage");
        fs::remove_all(data_ / "localstorage-kept");
        write_database(live(), "first");
        run_once();
        harm.harm_live(live());
        harm.harm_copy(kept());
        testing::internal::CaptureStderr();
        const HandedOverStorage handed_over = keep_local_storage_before_use(data_);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(harm.log), std::string::npos) << log;
        EXPECT_EQ(handed_over.trouble, RecordsTrouble::lost);
        // A copy nothing can read is not kept as if it were one.
        EXPECT_FALSE(fs::exists(kept()));
    }
}

TEST_F(KeptLocalStorage, SaysWhenTheCopyCannotBeRenewed) {
    write_database(live(), "first");
    run_once();
    set_record(live(), "record", "second");
    const fs::path refusal = refuse_writes_of(kept());
    testing::internal::CaptureStderr();
    const HandedOverStorage handed_over = keep_local_storage_before_use(data_);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("the copy of " + std::string(database) + " could not be renewed"),
        std::string::npos);
    EXPECT_EQ(handed_over.trouble, RecordsTrouble::not_kept);
    testing::internal::CaptureStderr();
    keep_local_storage_after_use(handed_over);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be renewed"), std::string::npos);
    EXPECT_EQ(stored(kept()), "first");
}

}  // namespace
}  // namespace veltanor
