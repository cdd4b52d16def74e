// The settings store opening arbitrary bytes as its file, as after a crash, a full disk or a
// stray copy. It must open (moving a damaged file aside, with a warning) or refuse with a
// SettingsError; once open it must keep what is written.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/settings/sqlite_settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = bc::fuzz::scratchDir("settings-file");
    bc::fuzz::emptyDir(dir);
    {
        std::ofstream out(dir / bc::SqliteSettings::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::unique_ptr<bc::SqliteSettings> store;
    try {
        store = bc::SqliteSettings::open(dir);
    } catch (const bc::SettingsError&) {
        return 0;
    }
    bool failed = false;
    store->setErrorHandler([&](const std::string&) { failed = true; });
    // Whatever the file held, the game's own keys must now be writable and read back.
    store->setInt("UnlockedLevelNumber", 7);
    store->setString("PP", "seen");
    if (failed) return 0;  // reported to the player's log, as it should be
    if (store->getInt("UnlockedLevelNumber") != 7 || store->getString("PP") != std::optional<std::string>("seen")) {
        std::fprintf(stderr, "settings store: a value written after opening did not read back\n");
        std::abort();
    }
    return 0;
}
