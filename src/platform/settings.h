#pragma once
// The persistent settings store: integers and strings under text keys.
#include <optional>
#include <string>
#include <string_view>

namespace bc {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool hasKey(std::string_view key) const = 0;
    // An absent key, or one that holds a string, reads as 0.
    virtual int getInt(std::string_view key) const = 0;
    virtual std::optional<std::string> getString(std::string_view key) const = 0;
    // Every write is durable when the call returns.
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    // Stores `expected` + 1 under `key` if the integer there (0 when absent) is `expected`, as one
    // step that no other copy of the game sharing the store can split; true when it did.
    virtual bool raiseIfEqual(std::string_view key, int expected) = 0;
};

}  // namespace bc
