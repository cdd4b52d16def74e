// Loading "Game Play" headless on a fresh machine: the temporary cache empty, the navigation
// mesh read from the one shipped in assets/navmesh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "engine/navigation/navigation_system.h"
#include "frontends/headless/headless_game.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace {

void LoadGamePlayShippedNavMeshColdCache(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time from emptying each other's cache.
    // The variable is set before the game is built, so nothing the game does can see the user's
    // own cache directory.
    const auto cache = std::filesystem::temp_directory_path() / ("bc-navmesh-bench-" + std::to_string(::getpid()));
    ::setenv("BC_CACHE_DIR", cache.c_str(), 1);
    bc::HeadlessGame game(bc::gameEntry(), {"", true});
    bc::EngineLoop& engine = game.engine();
    engine.settings().setInt("LevelNumber", 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Whatever one load left in the cache would make the next one warm, so it is emptied
        // before each load, with the clock stopped.
        std::filesystem::remove_all(cache);
        state.ResumeTiming();
        engine.loadSceneNow("Game Play");
        benchmark::DoNotOptimize(engine.objects().size());
    }
    // A mesh from any other source would mean that the time describes a different kind of load, so
    // the result is turned into an error. The check sees the state after the last load.
    auto* nav = engine.system<bc::NavigationSystem>();
    if (!nav || nav->source() != bc::NavMeshSource::Shipped)
        state.SkipWithError("the navigation mesh did not come from assets/navmesh: run the navmesh target");
    std::filesystem::remove_all(cache);
    ::unsetenv("BC_CACHE_DIR");
}

BENCHMARK(LoadGamePlayShippedNavMeshColdCache)->Unit(benchmark::kMillisecond);

}  // namespace
