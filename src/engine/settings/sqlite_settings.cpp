#include "engine/settings/sqlite_settings.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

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

Problem failure(sqlite3* db, int rc) { return {isDamage(rc), sqlite3_errmsg(db)}; }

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

// Checks that an existing file is a sound database holding our table and nothing else.
std::optional<Problem> check(sqlite3* db) {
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
    if (objects == 0 && appId == 0 && version == 0) return std::nullopt;  // an empty database: made afresh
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

sqlite3* openFile(const fs::path& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw SettingsError("cannot open settings file " + inQuotes(file) + ": " + msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        throw SettingsError("settings file " + inQuotes(file) + " is read-only");
    }
    return db;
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

    std::string warning;
    if (fs::exists(file)) {
        sqlite3* db = openFile(file);
        std::optional<Problem> problem = check(db);
        sqlite3_close(db);
        if (problem && !problem->damaged)
            throw SettingsError("cannot use settings file " + inQuotes(file) + ": " + problem->what);
        if (problem) {
            const fs::path moved = moveDamaged(file);
            warning = "settings file " + inQuotes(file) + " is damaged (" + problem->what + "); moved it to " +
                      inQuotes(moved) + " and started with fresh settings";
        }
    }

    sqlite3* db = openFile(file);
    // WAL with a full sync commits each write durably with one flush; a file system without
    // shared memory keeps the rollback journal, which is durable too.
    bool ok = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
              exec(db, "BEGIN IMMEDIATE") &&
              exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)") &&
              exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
              exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()) && exec(db, "COMMIT");
    if (!ok) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw SettingsError("cannot set up settings file " + inQuotes(file) + ": " + msg);
    }
    std::unique_ptr<SqliteSettings> store(new SqliteSettings(file, db));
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

void SqliteSettings::write(std::string_view key, const Value& value) {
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
    if (rc == SQLITE_DONE) {
        if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
        return;
    }
    unsaved_.insert_or_assign(std::string(key), value);
    report("settings file " + inQuotes(path_) + ": cannot save \"" + std::string(key) + "\": " + sqlite3_errmsg(db_) +
           "; the value holds for this run only");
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
