#include "engine/settings/sqlite_settings.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "engine/files/move_aside.h"

namespace bc {
namespace fs = std::filesystem;

namespace {

constexpr int kApplicationId = 0x42434b53;  // marks the file as ours
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;      // another copy of the game may hold the file briefly

// What an open of an existing file found wrong with it; `damaged` files are moved aside.
struct Problem {
    bool damaged = false;
    std::string what;
    int rc = SQLITE_OK;  // what SQLite said, when it said it
};

std::string inQuotes(const fs::path& p) { return "\"" + p.string() + "\""; }

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql, int* rc) { *rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
};

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Problem failure(sqlite3* db, int rc) { return {isDamage(rc), sqlite3_errmsg(db), rc}; }

// Reads one integer pragma; false when the file cannot be read.
bool pragmaInt(sqlite3* db, const char* sql, int& out, Problem& problem) {
    int rc;
    Statement st(db, sql, &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) {
        problem = failure(db, rc);
        return false;
    }
    out = sqlite3_column_int(st.s, 0);
    return true;
}

// Checks that a file is a sound database holding our table and nothing else; `fresh` when it is
// an empty database still to be set up.
std::optional<Problem> check(sqlite3* db, bool& fresh) {
    fresh = false;
    Problem problem;
    int rc;
    {
        Statement st(db, "PRAGMA integrity_check", &rc);
        if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
        if (rc != SQLITE_ROW) return failure(db, rc);
        const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
        if (!first || std::strcmp(first, "ok") != 0)
            return Problem{true, std::string("failed the integrity check: ") + (first ? first : "no result")};
    }
    int appId = 0, version = 0, objects = 0;
    if (!pragmaInt(db, "PRAGMA application_id", appId, problem) || !pragmaInt(db, "PRAGMA user_version", version, problem) ||
        !pragmaInt(db, "SELECT count(*) FROM sqlite_schema", objects, problem))
        return problem;
    if (objects == 0 && appId == 0 && version == 0) {
        fresh = true;
        return std::nullopt;
    }
    if (appId != kApplicationId)
        return Problem{true, "not a settings file of this game: it holds other tables"};
    if (version != kSchemaVersion)
        return Problem{true, "settings schema version " + std::to_string(version) + ", expected " + std::to_string(kSchemaVersion)};
    int columns = 0;
    if (!pragmaInt(db, "SELECT count(*) FROM pragma_table_info('settings') WHERE name IN ('key', 'value')", columns, problem))
        return problem;
    if (columns != 2) return Problem{true, "wrong schema: no table settings(key, value)"};
    return std::nullopt;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Moves FILE (and its journal files) to FILE.damaged-N, never replacing anything; returns the new name.
fs::path moveDamaged(const fs::path& file) {
    std::string error;
    if (auto moved = moveAside(file, error, {"-wal", "-shm", "-journal"})) return *moved;
    throw SettingsError("settings file " + inQuotes(file) + " is damaged and cannot be moved aside: " + error);
}

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Another copy of the game may hold the file for a moment (starting, closing, checkpointing), or
// be stopped while it does: an open waits out the busy timeout this many times before giving up.
constexpr int kOpenAttempts = 3;
constexpr int kRetryPauseMs = 50;

// Owns a connection until it is handed to the store.
struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db); }
    void reset(sqlite3* other = nullptr) {
        sqlite3_close(db);
        db = other;
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

// Null, with the reason, when the file cannot be opened.
sqlite3* connect(const std::string& name, int flags, std::string& why) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

std::optional<Problem> checkRetrying(sqlite3* db, bool& fresh) {
    for (int attempt = 1;; ++attempt) {
        std::optional<Problem> problem = check(db, fresh);
        if (!problem || !isBusy(problem->rc) || attempt == kOpenAttempts) return problem;
        sqlite3_sleep(kRetryPauseMs);
    }
}

// A file name as an SQLite URI, for opening with URI parameters.
std::string uriOf(const fs::path& file) {
    std::string out = "file:";
    for (const char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool unfinishedWrite(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file.string() + "-wal", ec);
    return !ec && size > 0;
}

// Reads FILE without ever writing to it. When even a read-only connection cannot make the journal's
// index beside it (a read-only folder, a full disk), and no unfinished write lies beside it, the
// file is read as it stands. Null when neither works; `problem` then says why.
sqlite3* openReadOnly(const fs::path& file, std::optional<Problem>& problem, bool& fresh) {
    for (const bool asItStands : {false, true}) {
        if (asItStands && unfinishedWrite(file)) break;
        std::string why;
        sqlite3* db = asItStands ? connect(uriOf(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, why)
                                 : connect(file.string(), SQLITE_OPEN_READONLY, why);
        if (!db) {
            problem = Problem{false, why, SQLITE_CANTOPEN};
            continue;
        }
        problem = checkRetrying(db, fresh);
        if (!problem || problem->damaged || isBusy(problem->rc)) return db;
        sqlite3_close(db);
    }
    return nullptr;
}

// Makes the table and marks the file as ours, in one transaction.
bool setUp(sqlite3* db, std::string& why) {
    for (int attempt = 1;; ++attempt) {
        // WAL with a full sync commits each write durably with one flush; a file system without
        // shared memory keeps the rollback journal, which is durable too.
        const bool ok = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
                        exec(db, "BEGIN IMMEDIATE") &&
                        exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)") &&
                        exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
                        exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()) && exec(db, "COMMIT");
        if (ok) return true;
        const int rc = sqlite3_extended_errcode(db);
        why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        if (!isBusy(rc) || attempt == kOpenAttempts) return false;
        sqlite3_sleep(kRetryPauseMs);
    }
}

}  // namespace

fs::path defaultDataDir() {
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "bikechase";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/bikechase";
    throw SettingsError("cannot find the user's data folder: neither XDG_DATA_HOME nor HOME is set");
}

std::unique_ptr<SqliteSettings> SqliteSettings::open(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw SettingsError("cannot create the settings folder " + inQuotes(dir) + ": " + ec.message());
    if (!fs::is_directory(dir)) throw SettingsError("the settings folder " + inQuotes(dir) + " is not a folder");
    const fs::path file = dir / kFileName;
    const bool existed = fs::exists(file);

    // The connection that checks the file is the one the store keeps: closing and opening again
    // would leave a moment in which another copy of the game could hold the file.
    Connection c;
    std::string why;
    c.reset(connect(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why));
    if (!c.db) throw SettingsError("cannot open settings file " + inQuotes(file) + ": " + why);
    bool fresh = false;
    std::optional<Problem> problem = checkRetrying(c.db, fresh);

    // Saved progress in a file that cannot be written is still read.
    std::string cannotWrite;
    if (existed && sqlite3_db_readonly(c.db, "main") == 1) cannotWrite = "the file is read-only";
    else if (existed && problem && !problem->damaged && !isBusy(problem->rc)) cannotWrite = problem->what;
    if (!cannotWrite.empty()) {
        c.reset(openReadOnly(file, problem, fresh));
        if (!c.db) throw SettingsError("cannot use settings file " + inQuotes(file) + ": " + problem->what);
    }
    if (problem && isBusy(problem->rc))
        throw SettingsError("cannot use settings file " + inQuotes(file) + ": another copy of the game holds it (" +
                            problem->what + ")");
    if (problem && !problem->damaged)
        throw SettingsError("cannot use settings file " + inQuotes(file) + ": " + problem->what);

    std::string warning;
    if (problem) {
        c.reset();
        const fs::path moved = moveDamaged(file);
        warning = "settings file " + inQuotes(file) + " is damaged (" + problem->what + "); moved it to " +
                  inQuotes(moved) + " and started with fresh settings";
        c.reset(connect(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why));
        if (!c.db) throw SettingsError("cannot open settings file " + inQuotes(file) + ": " + why);
        fresh = true;
        cannotWrite.clear();
    }
    if (fresh && !cannotWrite.empty())
        throw SettingsError("cannot set up settings file " + inQuotes(file) + ": " + cannotWrite);
    if (fresh && !setUp(c.db, why)) throw SettingsError("cannot set up settings file " + inQuotes(file) + ": " + why);
    if (!fresh && cannotWrite.empty()) {
        // A file set up before needs no write to be opened; a file left with the rollback journal
        // is moved to WAL when it can be, and stays as it is when it cannot.
        exec(c.db, "PRAGMA journal_mode=WAL");
        exec(c.db, "PRAGMA synchronous=FULL");
    }
    if (!cannotWrite.empty())
        warning = "settings file " + inQuotes(file) + " cannot be written (" + cannotWrite +
                  "); the progress saved in it is read, and this run's changes are kept in memory only";

    std::unique_ptr<SqliteSettings> store(new SqliteSettings(file, c.release()));
    store->readOnly_ = !cannotWrite.empty();
    store->warning_ = std::move(warning);
    return store;
}

SqliteSettings::SqliteSettings(fs::path path, sqlite3* db) : path_(std::move(path)), db_(db) {
    const int a = sqlite3_prepare_v3(db_, "SELECT value FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
    const int b = sqlite3_prepare_v3(db_,
                                     "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                     -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (a != SQLITE_OK || b != SQLITE_OK) {
        const std::string msg = sqlite3_errmsg(db_);
        sqlite3_finalize(select_);
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
        throw SettingsError("cannot use settings file " + inQuotes(path_) + ": " + msg);
    }
}

SqliteSettings::~SqliteSettings() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

void SqliteSettings::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

void SqliteSettings::report(const std::string& what) const {
    if (onError_) onError_(what);
    else std::cerr << "bikechase: " << what << "\n";
}

std::optional<SqliteSettings::Value> SqliteSettings::read(std::string_view key) const {
    if (auto it = unsaved_.find(key); it != unsaved_.end()) return it->second;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> out;
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(select_, 0) == SQLITE_INTEGER) {
            out = static_cast<int>(sqlite3_column_int64(select_, 0));
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
            out = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
        }
    } else if (rc != SQLITE_DONE) {
        report("settings file " + inQuotes(path_) + ": cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return out;
}

int SqliteSettings::upsert(std::string_view key, const Value& value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int64(upsert_, 2, *i);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc;
}

void SqliteSettings::saved(std::string_view key) {
    if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
}

void SqliteSettings::hold(std::string_view key, const Value& value, const std::string& why) {
    unsaved_.insert_or_assign(std::string(key), value);
    // A read-only store said so once when it opened.
    if (!readOnly_)
        report("settings file " + inQuotes(path_) + ": cannot save \"" + std::string(key) + "\": " + why +
               "; the value holds for this run only");
}

void SqliteSettings::write(std::string_view key, const Value& value) {
    if (!readOnly_ && upsert(key, value) == SQLITE_DONE) return saved(key);
    hold(key, value, sqlite3_errmsg(db_));
}

bool SqliteSettings::raiseIfEqual(std::string_view key, int expected) {
    // The write lock comes first, so no other copy changes the value between the read and the write.
    const bool locked = !readOnly_ && exec(db_, "BEGIN IMMEDIATE");
    std::string why = locked || readOnly_ ? "" : sqlite3_errmsg(db_);
    const std::optional<Value> current = read(key);
    const int* i = current ? std::get_if<int>(&*current) : nullptr;
    if ((i ? *i : 0) != expected) {
        if (locked) exec(db_, "ROLLBACK");
        return false;
    }
    const Value raised = expected + 1;
    if (locked) {
        if (upsert(key, raised) == SQLITE_DONE && exec(db_, "COMMIT")) {
            saved(key);
            return true;
        }
        why = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    }
    hold(key, raised, why);
    return true;
}

bool SqliteSettings::hasKey(std::string_view key) const { return read(key).has_value(); }

int SqliteSettings::getInt(std::string_view key) const {
    const auto v = read(key);
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    return i ? *i : 0;
}

std::optional<std::string> SqliteSettings::getString(std::string_view key) const {
    auto v = read(key);
    if (auto* s = v ? std::get_if<std::string>(&*v) : nullptr) return std::move(*s);
    return std::nullopt;
}

void SqliteSettings::setInt(std::string_view key, int value) { write(key, value); }
void SqliteSettings::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

}  // namespace bc
