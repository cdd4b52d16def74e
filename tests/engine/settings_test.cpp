/*
 * Tests the settings store against real SQLite files in scratch folders: what one store leaves for
 * the next, what happens to damaged files, and how writes behave when the file is locked or cannot
 * be written. A typical test prepares a file, opens a store on it, then looks at the warning, the
 * values and sometimes the bytes on disk. Damaged files and unwritable places are tables of
 * functions run through one shared test body each, so a new case is a function and a row. Where a
 * test is about what was saved, the first store is closed before the file is opened again, so the
 * values must come from disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "engine/settings/sqlite_settings.h"
#include "settings_fixture.h"
#include "support/unwritable.h"

using namespace bc;
using bc::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs SQL on a file directly, as another program would.
void rawSql(const fs::path& file, const std::string& sql) {
    // The assertion below leaves only this helper when it fails; the calling test goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // SQLite allocates the message, so it is freed here, after it has been printed; freeing null
    // does nothing.
    sqlite3_free(err);
    sqlite3_close(db);
}

TEST(SettingsStore, ValuesWrittenByOneStoreAreReadByTheNext) {
    TempDir dir;
    {
        auto s = SqliteSettings::open(dir.path);
        EXPECT_EQ(s->warning(), "");
        s->setInt("UnlockedLevelNumber", 6);
        s->setInt("LevelNumber", 5);
        s->setString("PP", "Yes");
        s->setInt("min", INT_MIN);
        s->setInt("max", INT_MAX);
        // A key holds one value of one type: writing the other type replaces it, and reading it as
        // the old type then gives nullopt for text or 0 for an integer.
        s->setString("text then int", "x");
        s->setInt("text then int", 3);
        s->setInt("int then text", 4);
        s->setString("int then text", "four");
        // Quotes, SQL text, a newline and non-ASCII bytes must come back unchanged, with the table
        // still there for the other keys.
        s->setString("odd'key\"; DROP TABLE settings;--", "it's \"fine\"\n\xc3\xa9");
        s->setString("empty", "");
        s->setInt("LevelNumber", 6);  // overwrite
    }
    auto s = SqliteSettings::open(dir.path);
    EXPECT_EQ(s->warning(), "");
    EXPECT_EQ(s->path(), dir / "settings.db");
    EXPECT_EQ(s->getInt("UnlockedLevelNumber"), 6);
    EXPECT_EQ(s->getInt("LevelNumber"), 6);
    EXPECT_EQ(s->getString("PP"), "Yes");
    EXPECT_EQ(s->getInt("min"), INT_MIN);
    EXPECT_EQ(s->getInt("max"), INT_MAX);
    EXPECT_EQ(s->getInt("text then int"), 3);
    EXPECT_EQ(s->getString("text then int"), std::nullopt);
    EXPECT_EQ(s->getInt("int then text"), 0);
    EXPECT_EQ(s->getString("int then text"), "four");
    EXPECT_EQ(s->getString("odd'key\"; DROP TABLE settings;--"), "it's \"fine\"\n\xc3\xa9");
    // An empty string is a stored value, unlike the nullopt of an absent key.
    EXPECT_TRUE(s->hasKey("empty"));
    EXPECT_EQ(s->getString("empty"), "");
}

TEST(SettingsStore, AbsentKeysReadZeroAndStringsReadZeroAsIntegers) {
    TempDir dir;
    auto s = SqliteSettings::open(dir / "a/b/c");  // folders are made
    EXPECT_TRUE(fs::exists(dir / "a/b/c/settings.db"));
    // getInt gives 0 for an absent key, for text and for a stored 0, so hasKey is what tells
    // absent from present.
    EXPECT_FALSE(s->hasKey("LevelNumber"));
    EXPECT_EQ(s->getInt("LevelNumber"), 0);
    EXPECT_EQ(s->getString("LevelNumber"), std::nullopt);
    s->setString("PP", "Yes");
    EXPECT_TRUE(s->hasKey("PP"));
    EXPECT_EQ(s->getInt("PP"), 0);
    s->setInt("isAdsPlay", 0);
    EXPECT_TRUE(s->hasKey("isAdsPlay"));  // a stored 0 is present
    EXPECT_FALSE(s->hasKey("isadsplay"));  // keys are exact
}

TEST(SettingsStore, AnEmptyFileIsAFreshStore) {
    TempDir dir;
    // SQLite takes a file of zero bytes as a new, empty database, so this must not be treated as
    // damage.
    bc::test::writeFile(dir / "settings.db", "");
    auto s = SqliteSettings::open(dir.path);
    EXPECT_EQ(s->warning(), "");
    s->setInt("k", 1);
    EXPECT_EQ(s->getInt("k"), 1);
}

struct Damage {
    // Also becomes the end of the test's name, so it must be unique and made of characters gtest
    // accepts there.
    const char* name;
    void (*make)(const fs::path& file);
    const char* says;  // part of the warning
};

void garbage(const fs::path& f) {
    static const char bytes[] = "this is not a database at all, just some bytes\0\1\2\3";
    // Passing the size keeps the NUL inside the text and the bytes after it; the 1 taken off is
    // the terminator the compiler adds.
    bc::test::writeFile(f, std::string(bytes, sizeof bytes - 1));
}
void truncated(const fs::path& f) {
    {
        auto s = SqliteSettings::open(f.parent_path());
        // 300 values of 200 characters are 60000 bytes of text, enough to spread the table over
        // many pages.
        for (int i = 0; i < 300; ++i) s->setString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    // Makes sure the cut below really removes data: 3 * 4096 is 12288 bytes, so the start of the
    // file stays and well over half is lost.
    ASSERT_GT(fs::file_size(f), 40000u);
    fs::resize_file(f, 3 * 4096);
}
// A sound SQLite database with someone else's table, so being readable is not enough to be
// accepted.
void foreign(const fs::path& f) { rawSql(f, "CREATE TABLE players(name TEXT); INSERT INTO players VALUES('x');"); }
void newerVersion(const fs::path& f) {
    SqliteSettings::open(f.parent_path())->setInt("LevelNumber", 3);
    // user_version is a number SQLite keeps in the file for the application's use; the table and
    // its value stay sound, so only the version can cause the refusal.
    rawSql(f, "PRAGMA user_version=7;");
}
void tableGone(const fs::path& f) {
    SqliteSettings::open(f.parent_path())->setInt("LevelNumber", 3);
    // The table keeps its name and user_version is untouched, so the columns themselves have to be
    // checked to notice this.
    rawSql(f, "DROP TABLE settings; CREATE TABLE settings(k TEXT, v TEXT);");
}

class DamagedSettings : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSettings, IsMovedAsideWithAMessageAndAFreshStoreWorks) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    GetParam().make(file);
    // Read before the store opens, because opening moves the file away; the moved copy must match
    // these bytes exactly.
    const std::string before = bc::test::readFile(file);
    // With number 1 taken, the damaged file has to go to number 2.
    bc::test::writeFile(dir / "settings.db.damaged-1", "an earlier one");  // never overwritten

    auto s = SqliteSettings::open(dir.path);
    EXPECT_NE(s->warning().find(file.string()), std::string::npos) << s->warning();
    EXPECT_NE(s->warning().find(GetParam().says), std::string::npos) << s->warning();
    EXPECT_NE(s->warning().find("settings.db.damaged-2"), std::string::npos) << s->warning();
    EXPECT_EQ(bc::test::readFile(dir / "settings.db.damaged-1"), "an earlier one");
    EXPECT_EQ(bc::test::readFile(dir / "settings.db.damaged-2"), before);

    EXPECT_FALSE(s->hasKey("LevelNumber"));
    s->setInt("LevelNumber", 9);
    // Closes the store so that the next one starts from the file. That one must open without a
    // warning, as the damage was dealt with the first time.
    s.reset();
    auto again = SqliteSettings::open(dir.path);
    EXPECT_EQ(again->warning(), "");
    EXPECT_EQ(again->getInt("LevelNumber"), 9);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettings,
                         testing::Values(Damage{"garbage", garbage, "not a database"},
                                         Damage{"truncated", truncated, "malformed"},
                                         Damage{"foreign", foreign, "not a settings file of this game"},
                                         Damage{"newer", newerVersion, "schema version 7"},
                                         Damage{"tableGone", tableGone, "wrong schema"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, AFolderThatCannotBeMadeOrWrittenIsAClearError) {
    TempDir dir;
    // A plain file where a parent folder is needed makes creating the folder fail whatever rights
    // the user has.
    bc::test::writeFile(dir / "plain-file", "x");
    struct Case {
        fs::path folder;
        const char* says;
    };
    // /proc/self is a folder in which even root cannot make files.
    for (const Case& c : {Case{dir / "plain-file/bikechase", "cannot create the settings folder"},
                          Case{"/proc/self", "cannot open settings file"}}) {
        try {
            SqliteSettings::open(c.folder);
            ADD_FAILURE() << "opened " << c.folder;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.folder.string()), std::string::npos) << e.what();
        }
    }
}

TEST(SettingsStore, AWriteThatCannotBeSavedIsReportedAndHoldsForTheRun) {
    TempDir dir;
    auto s = SqliteSettings::open(dir.path);
    s->setInt("LevelNumber", 1);
    std::vector<std::string> errors;
    s->setErrorHandler([&](const std::string& e) { errors.push_back(e); });
    // The lock below is held until after the write has failed, so a longer timeout would only make
    // the test wait longer.
    s->setBusyTimeout(50);

    sqlite3* other = nullptr;  // another copy of the game holding the file
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &other), SQLITE_OK);
    // Takes the lock at once, without waiting for a first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    s->setInt("LevelNumber", 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot save \"LevelNumber\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("settings.db"), std::string::npos) << errors[0];
    // The file still holds 1 at this point, so the 2 can only come from what the store keeps in
    // memory.
    EXPECT_EQ(s->getInt("LevelNumber"), 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    s->setInt("LevelNumber", 3);  // saved again once the file is free
    // Still the one error from before: the write of 3 succeeded and reported nothing.
    EXPECT_EQ(errors.size(), 1u);
    s.reset();
    EXPECT_EQ(SqliteSettings::open(dir.path)->getInt("LevelNumber"), 3);
}

// A sound file that cannot be written still holds the player's progress: it is read, and the
// run's writes are kept in memory on top of it. Tests run as root, where file modes stop nothing,
// so the file system itself refuses the writes.
struct Unwritten {
    const char* name;
    // Run on the empty folder before the store is made, and on the folder holding it afterwards;
    // each returns what undoes it.
    std::unique_ptr<test::Unwritable> (*before)(const fs::path& dir);
    // The state lasts as long as the returned object, so the caller has to hold on to it. A why
    // that is not empty says that the state could not be set up.
    std::unique_ptr<test::Unwritable> (*after)(const fs::path& dir);
};

struct Filler : test::Unwritable {
    fs::path file;
    // Runs through a pointer to the base type and frees the space again, which ends the full disk.
    ~Filler() override { fs::remove(file); }
};
// Fills the before slot for places that need no preparation, since the test calls it and reads why
// in every case.
std::unique_ptr<test::Unwritable> nothing(const fs::path&) { return std::make_unique<test::Unwritable>(); }
std::unique_ptr<test::Unwritable> fileImmutable(const fs::path& dir) { return test::immutable(dir / "settings.db"); }
std::unique_ptr<test::Unwritable> folderImmutable(const fs::path& dir) { return test::immutable(dir); }
// Mounted before the store is made, so that settings.db lies on the small disk; 256 KiB is soon
// filled.
std::unique_ptr<test::Unwritable> smallDisk(const fs::path& dir) { return test::tmpfsMount(dir, 256 * 1024); }
std::unique_ptr<test::Unwritable> diskFull(const fs::path& dir) {
    auto f = std::make_unique<Filler>();
    // Set before the filling starts, so the destructor knows the file even if filling ends in an
    // exception.
    f->file = dir / "filler";
    test::fillUp(f->file);
    return f;
}

class UnwritableSettings : public testing::TestWithParam<Unwritten> {};

TEST_P(UnwritableSettings, AreReadWithTheRunsChangesInMemoryOnTop) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    // Objects are destroyed in reverse order, so locked is undone first, then this one, then dir.
    // The filler goes before its mount does, and the folder can be removed at the end.
    const auto first = GetParam().before(dir.path);
    if (!first->why.empty()) GTEST_SKIP() << "this machine cannot do it: " << first->why;
    {
        auto s = SqliteSettings::open(dir.path);
        s->setInt("UnlockedLevelNumber", 7);
        s->setString("PP", "Yes");
    }
    // Taken while no store is open and before writing is blocked, to compare with the file after
    // the read-only run.
    const std::string bytes = bc::test::readFile(file);
    auto locked = GetParam().after(dir.path);
    if (!locked->why.empty()) GTEST_SKIP() << "this machine cannot do it: " << locked->why;

    auto s = SqliteSettings::open(dir.path);
    std::vector<std::string> errors;
    // Set after opening, so what was said then is found in warning(), and the writes below must
    // add nothing here.
    s->setErrorHandler([&](const std::string& e) { errors.push_back(e); });
    EXPECT_TRUE(s->readOnly());
    EXPECT_NE(s->warning().find(file.string() + "\" cannot be written"), std::string::npos) << s->warning();
    EXPECT_NE(s->warning().find("kept in memory"), std::string::npos) << s->warning();
    EXPECT_EQ(s->getInt("UnlockedLevelNumber"), 7);
    EXPECT_EQ(s->getString("PP"), "Yes");
    s->setInt("LevelNumber", 3);
    EXPECT_EQ(s->getInt("LevelNumber"), 3);
    // The first raise takes 7 to 8 in memory. The second must compare with that 8 and not with the
    // 7 still in the file, so it is refused.
    EXPECT_TRUE(s->raiseIfEqual("UnlockedLevelNumber", 7));
    EXPECT_FALSE(s->raiseIfEqual("UnlockedLevelNumber", 7));
    EXPECT_EQ(s->getInt("UnlockedLevelNumber"), 8);
    EXPECT_EQ(errors, std::vector<std::string>{}) << "said once, when it opened";
    // Closed first, so that a write made on closing would show in the comparison too.
    s.reset();
    EXPECT_EQ(bc::test::readFile(file), bytes);

    // Undoes the block while first stays in force, so a small disk is still mounted and only its
    // filler is gone. The run's 8 and its LevelNumber were in memory alone, so the file gives 7
    // and no LevelNumber.
    locked.reset();  // writable again: the file is as it was, and is written again
    auto again = SqliteSettings::open(dir.path);
    EXPECT_EQ(again->warning(), "");
    EXPECT_FALSE(again->readOnly());
    EXPECT_EQ(again->getInt("UnlockedLevelNumber"), 7);
    EXPECT_FALSE(again->hasKey("LevelNumber"));
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableSettings,
                         testing::Values(Unwritten{"immutableFile", nothing, fileImmutable},
                                         Unwritten{"immutableFolder", nothing, folderImmutable},
                                         Unwritten{"readOnlyMount", nothing, test::readOnlyMount},
                                         Unwritten{"fullDisk", smallDisk, diskFull}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, RaiseIfEqualRaisesOnlyFromTheExpectedValue) {
    TempDir dir;
    struct Case {
        std::optional<int> stored;  // nullopt: absent
        int expected;
        bool raised;
        int after;
    };
    // A value already past the expected one stays: 6 with 5 expected is left at 6. A key without a
    // number counts as 0, so expecting 0 raises it to 1 and expecting 1 does nothing. The last row
    // ends at INT_MAX, the highest value a raise can reach without overflow.
    for (const Case& c : {Case{5, 5, true, 6}, Case{6, 5, false, 6}, Case{4, 5, false, 4}, Case{std::nullopt, 0, true, 1},
                          Case{std::nullopt, 1, false, 0}, Case{INT_MAX - 1, INT_MAX - 1, true, INT_MAX}}) {
        auto s = SqliteSettings::open(dir.path);
        auto other = SqliteSettings::open(dir.path);  // another copy of the game on the same file
        // All rows share one file, so the key still holds the last row's number, such as the 4
        // left by the third row. Text is written over it to make it read as 0.
        if (c.stored) s->setInt("UnlockedLevelNumber", *c.stored);
        else s->setString("UnlockedLevelNumber", "text reads 0");
        EXPECT_EQ(other->raiseIfEqual("UnlockedLevelNumber", c.expected), c.raised) << c.expected;
        // The raise went through the other store, so this one must read the file again and not
        // return the number it wrote itself.
        EXPECT_EQ(s->getInt("UnlockedLevelNumber"), c.after) << c.expected;
        EXPECT_EQ(other->getInt("UnlockedLevelNumber"), c.after) << c.expected;
    }
}

// Sets or clears an environment variable for the life of the object.
struct EnvVar {
    std::string name;
    // nullopt means the variable was not set, which is kept apart from set but empty so that each
    // can be restored as it was.
    std::optional<std::string> old;
    EnvVar(std::string n, const char* value) : name(std::move(n)) {
        // The text is copied before the change below, since the pointer from getenv may not
        // outlast it.
        if (const char* v = std::getenv(name.c_str())) old = v;
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }
    ~EnvVar() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

TEST(SettingsStore, TheDataFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;  // null: an error
    };
    // XDG_DATA_HOME counts only when it is an absolute path; relative, empty and unset values all
    // fall back to .local/share under HOME. With neither variable there is no folder to give, so
    // an error is thrown.
    for (const Case& c : {Case{"/data/x", "/home/u", "/data/x/bikechase"}, Case{"relative/x", "/home/u", "/home/u/.local/share/bikechase"},
                          Case{nullptr, "/home/u", "/home/u/.local/share/bikechase"}, Case{"", "/home/u", "/home/u/.local/share/bikechase"},
                          Case{nullptr, nullptr, nullptr}}) {
        // Both live for one row, so the real environment is back before the next row saves and
        // changes it again.
        EnvVar xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        if (c.expected) EXPECT_EQ(defaultDataDir(), fs::path(c.expected));
        else EXPECT_THROW(defaultDataDir(), SettingsError);
    }
}

}  // namespace
