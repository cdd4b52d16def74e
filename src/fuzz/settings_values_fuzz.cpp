// The settings store on arbitrary keys and values: a run of writes and reads through the SQLite
// store in a scratch folder, each read checked against what was written, then the store reopened
// and every key checked again. A mismatch aborts, so the fuzzer reports it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <variant>

#include "engine/settings/sqlite_settings.h"
#include "fuzz/fuzz_support.h"

namespace {

using Value = std::variant<int, std::string>;

[[noreturn]] void mismatch(const std::string& key, const char* what) {
    std::fprintf(stderr, "settings store: key of %zu bytes: %s\n", key.size(), what);
    std::abort();
}

void expectHolds(const bc::SettingsStore& s, const std::string& key, const Value* v) {
    if (s.hasKey(key) != (v != nullptr)) mismatch(key, "hasKey disagrees with what was written");
    const int* i = v ? std::get_if<int>(v) : nullptr;
    const std::string* t = v ? std::get_if<std::string>(v) : nullptr;
    // An absent key, or one that holds a text, reads as 0.
    if (s.getInt(key) != (i ? *i : 0)) mismatch(key, "getInt is not the value written");
    const auto text = s.getString(key);
    if (text.has_value() != (t != nullptr) || (t && *text != *t)) mismatch(key, "getString is not the value written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = bc::fuzz::scratchDir("settings");
    bc::fuzz::emptyDir(dir);
    FuzzedDataProvider in(data, size);
    std::map<std::string, Value> model;
    std::vector<std::string> keys;  // also keys never written, to read them back as absent
    {
        auto store = bc::SqliteSettings::open(dir);
        store->setErrorHandler([](const std::string& what) {
            std::fprintf(stderr, "settings store reported: %s\n", what.c_str());
            std::abort();  // nothing should fail on a healthy scratch folder
        });
        while (in.remaining_bytes() > 0) {
            const int op = in.ConsumeIntegralInRange(0, 3);
            // Reuse a key now and then, so that values are overwritten and change kind.
            std::string key = !keys.empty() && in.ConsumeBool() ? keys[in.ConsumeIntegralInRange<std::size_t>(0, keys.size() - 1)]
                                                                : in.ConsumeRandomLengthString(64);
            keys.push_back(key);
            if (op == 0) {
                const int v = in.ConsumeIntegral<int>();
                store->setInt(key, v);
                model[key] = v;
            } else if (op == 1) {
                std::string v = in.ConsumeRandomLengthString(256);
                store->setString(key, v);
                model[key] = std::move(v);
            }
            auto it = model.find(key);
            expectHolds(*store, key, it == model.end() ? nullptr : &it->second);
        }
    }
    auto reopened = bc::SqliteSettings::open(dir);
    if (!reopened->warning().empty()) mismatch("", "a file the store wrote itself was found damaged");
    for (const std::string& key : keys) {
        auto it = model.find(key);
        expectHolds(*reopened, key, it == model.end() ? nullptr : &it->second);
    }
    return 0;
}
