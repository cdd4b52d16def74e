/*
 * Holds settings as ints or texts in one map that goes when the object goes; nothing is converted
 * between the two kinds.
 */
#pragma once
// A settings store that lives in memory only: for tests and runs that must not touch disk.
#include <map>
#include <string>
#include <variant>

#include "platform/settings.h"

namespace bc {

class MemorySettings : public SettingsStore {
public:
    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    // A missing key and a key that holds a text both read as 0; hasKey tells the two apart.
    int getInt(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return 0;
        auto* i = std::get_if<int>(&it->second);
        return i ? *i : 0;
    }
    std::optional<std::string> getString(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        auto* s = std::get_if<std::string>(&it->second);
        return s ? std::optional<std::string>(*s) : std::nullopt;
    }
    void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    void setString(std::string_view key, std::string_view value) override { values_[std::string(key)] = std::string(value); }
    // A missing key counts as 0, so an `expected` of 0 on a new key stores 1 and returns true.
    bool raiseIfEqual(std::string_view key, int expected) override {
        if (getInt(key) != expected) return false;
        setInt(key, expected + 1);
        return true;
    }

private:
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

}  // namespace bc
