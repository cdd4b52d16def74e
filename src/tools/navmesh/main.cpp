// bc_navmesh: ships the navigation meshes of the game's scenes with the assets, so that no
// player's first ride waits for a build.
//   bc_navmesh ASSET_DIR           write ASSET_DIR/navmesh/<scene>-<hash>.bin, remove stale ones
//   bc_navmesh --check ASSET_DIR   fail when one is missing, damaged or no longer matches its scene
// Run it after any change to the scenes' static geometry or to the navigation mesh builder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/register_all.h"
#include "frontends/headless/headless_game.h"
#include "engine/core/engine_parts.h"
#include "engine/navigation/navigation_system.h"
#include "missions/level_table.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRegenerate = "cmake --build BUILD --target navmesh (runs bc_navmesh ASSET_DIR)";

struct Wanted {
    std::string scene;
    std::uint64_t hash = 0;
    fs::path file;
};

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!check && argc != 2) {
        std::fprintf(stderr, "usage: bc_navmesh [--check] ASSET_DIR\n");
        return 2;
    }
    const fs::path assets = argv[argc - 1];
    // Builds go to a cache of our own, so that a stale cache is never what ships; mkdtemp makes
    // it private under a name nobody can plant anything at first.
    std::string cacheName = (fs::temp_directory_path() / "bc-navmesh-tool-XXXXXX").string();
    if (!::mkdtemp(cacheName.data())) {
        std::fprintf(stderr, "bc_navmesh: cannot make a temporary folder for the builds: %s\n", std::strerror(errno));
        return 1;
    }
    const fs::path cache = cacheName;
    ::setenv("BC_CACHE_DIR", cache.c_str(), 1);
    int failures = 0;
    std::set<fs::path> keep;
    try {
        bc::HeadlessGame game(bc::gameEntry(), {"", true});
        bc::EngineLoop& engine = game.engine();
        engine.parts().assetDir = assets.string();
        // Every level plays in "Game Play"; a level whose statics differ needs a mesh of its own.
        std::set<std::uint64_t> seen;
        for (int level = 1; level <= bc::kLevelCount; ++level) {
            game.startLevel(level);
            auto* nav = engine.system<bc::NavigationSystem>();
            if (!nav || !nav->hasNavMesh()) {
                std::fprintf(stderr, "Game Play, level %d: no navigation mesh\n", level);
                ++failures;
                continue;
            }
            const std::uint64_t hash = nav->inputHash();
            const fs::path file = bc::NavigationSystem::shippedFile(engine, hash);
            keep.insert(file);
            if (!seen.insert(hash).second) continue;
            if (nav->source() == bc::NavMeshSource::Shipped) {
                std::printf("%s: up to date\n", file.string().c_str());
                continue;
            }
            if (check) {
                std::fprintf(stderr,
                             "%s: missing or out of date for Game Play (level %d); the scene's geometry or the "
                             "builder changed. Regenerate with: %s\n",
                             file.string().c_str(), level, kRegenerate);
                ++failures;
                continue;
            }
            std::vector<unsigned char> data;
            if (!bc::nav::loadCached(cache, hash, data) || !bc::nav::writeNavMeshFile(file, hash, data, bc::nav::WriteMode::Shipped)) {
                std::fprintf(stderr, "%s: could not be written\n", file.string().c_str());
                ++failures;
                continue;
            }
            std::printf("%s: written (%zu bytes)\n", file.string().c_str(), data.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bc_navmesh: %s\n", e.what());
        ++failures;
    }
    std::error_code ec;
    fs::remove_all(cache, ec);
    // Meshes of geometry no scene has any more.
    if (fs::is_directory(assets / "navmesh"))
        for (const auto& e : fs::directory_iterator(assets / "navmesh")) {
            if (e.path().extension() != ".bin" || keep.count(e.path())) continue;
            if (check) {
                std::fprintf(stderr, "%s: no scene uses it. Regenerate with: %s\n", e.path().string().c_str(), kRegenerate);
                ++failures;
            } else {
                fs::remove(e.path(), ec);
                std::printf("%s: removed\n", e.path().string().c_str());
            }
        }
    return failures == 0 ? 0 : 1;
}
