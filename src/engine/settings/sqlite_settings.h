#pragma once
// The settings store on disk: one SQLite file, settings.db, in the user's data folder.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bc {

// The store cannot be used at all: its folder cannot be made or written, or a damaged file
// cannot be moved out of the way. The caller decides what to do (e.g. keep settings in memory).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $XDG_DATA_HOME/bikechase, else $HOME/.local/share/bikechase. Throws SettingsError when neither is set.
std::filesystem::path defaultDataDir();

class SqliteSettings : public SettingsStore {
public:
    static constexpr const char* kFileName = "settings.db";

    // Opens (making the folder and the file if needed) DIR/settings.db. A damaged file is moved
    // aside to settings.db.damaged-N and a fresh store is made; warning() then says so. A sound
    // file that cannot be written (read-only, on a full disk) is read, the run's writes are kept
    // in memory on top of it, and warning() says so. Waits for another copy of the game that
    // holds the file, a few busy timeouts at most. Throws SettingsError when the store cannot be
    // opened or made.
    static std::unique_ptr<SqliteSettings> open(const std::filesystem::path& dir);
    ~SqliteSettings() override;

    bool hasKey(std::string_view key) const override;
    int getInt(std::string_view key) const override;
    std::optional<std::string> getString(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool raiseIfEqual(std::string_view key, int expected) override;

    const std::filesystem::path& path() const { return path_; }
    // True when the file is only read: nothing this run writes reaches it.
    bool readOnly() const { return readOnly_; }
    // Empty, or what was wrong with the file found at open and where it was moved, or why it is
    // only read.
    const std::string& warning() const { return warning_; }
    // A write or read that fails later (the disk, another process holding the lock) is reported
    // here; the value written stays readable for the rest of the run. Default: standard error.
    void setErrorHandler(std::function<void(const std::string&)> handler) { onError_ = std::move(handler); }
    // How long a write waits for another process that holds the file (2 s unless set).
    void setBusyTimeout(int milliseconds);

private:
    using Value = std::variant<int, std::string>;
    SqliteSettings(std::filesystem::path path, sqlite3* db);
    std::optional<Value> read(std::string_view key) const;
    void write(std::string_view key, const Value& value);
    int upsert(std::string_view key, const Value& value);  // SQLite's result
    void saved(std::string_view key);
    void hold(std::string_view key, const Value& value, const std::string& why);
    void report(const std::string& what) const;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string warning_;
    bool readOnly_ = false;
    std::function<void(const std::string&)> onError_;
    // Values whose write failed or that a read-only store keeps, so the run stays consistent with
    // what the game wrote.
    std::map<std::string, Value, std::less<>> unsaved_;
};

}  // namespace bc
