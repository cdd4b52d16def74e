/*
 * Finds the folder that holds the game's assets and remembers a chosen one. findAssetDir lists the
 * candidates in order of preference and returns the first that passes holdsAssets, as an absolute
 * path. defaultAssetDir repeats that search on each call until useAssetDir has stored a folder,
 * which it does without checking it.
 */
#include "engine/assets/asset_dir.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/assets/text_file.h"

namespace bc {
namespace fs = std::filesystem;
namespace {

// A folder holds the assets when it has the scenes the game starts with and the ads config.
bool holdsAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "main-menu.json", ec) && fs::is_regular_file(dir / "config" / "ads.json", ec);
}

// The link leads to the running binary, so /opt/game/bin/run gives /opt/game/share/bikechase. If
// it cannot be read, the empty path makes findAssetDir leave this place out.
fs::path installedAssets() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().parent_path() / "share" / "bikechase";
}

std::string& chosen() {
    static std::string dir;
    return dir;
}

}  // namespace

std::string findAssetDir(const std::string& given) {
    struct Place {
        fs::path dir;
        std::string why;
        bool named;  // named by the player: it must hold the assets
    };
    std::vector<Place> places;
    if (!given.empty()) places.push_back({given, "--assets", true});
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv(kAssetDirVariable); env && *env)
        places.push_back({env, std::string("$") + kAssetDirVariable, true});
    if (const fs::path installed = installedAssets(); !installed.empty())
        places.push_back({installed, "beside the binary", false});
    places.push_back({BC_ASSET_DIR, "the source tree it was built from", false});

    std::string looked;
    for (const Place& p : places) {
        if (holdsAssets(p.dir)) return fs::absolute(p.dir).lexically_normal().string();
        // Stops here instead of trying the next place, so a mistyped folder is reported and not
        // hidden by assets found elsewhere.
        if (p.named)
            throw FileError(p.dir.string() + " (" + p.why + ") holds no game assets: expected scenes/main-menu.json and config/ads.json there");
        looked += (looked.empty() ? "" : ", ") + p.dir.string() + " (" + p.why + ")";
    }
    throw FileError("cannot find the game's assets; looked in " + looked + "; give the folder with --assets DIR or $" +
                    kAssetDirVariable);
}

std::string defaultAssetDir() { return chosen().empty() ? findAssetDir() : chosen(); }

void useAssetDir(std::string dir) { chosen() = std::move(dir); }

}  // namespace bc
