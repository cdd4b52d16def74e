// Loading "Game Play" headless with every system, navigation mesh included: from the shipped
// mesh or the cache (every load on a machine) and building the mesh afresh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "engine/core/engine_parts.h"
#include "frontends/headless/headless_game.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace {

void loadGamePlay(benchmark::State& state, bool cold) {
    const auto cache = std::filesystem::temp_directory_path() / ("bc-world-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cache);
    ::setenv("BC_CACHE_DIR", cache.c_str(), 1);
    bc::HeadlessGame game(bc::gameEntry(), {"", true});
    bc::EngineLoop& engine = game.engine();
    engine.settings().setInt("LevelNumber", 1);
    // A build is only measured on assets without the shipped mesh.
    const auto assets = cache / "assets";
    if (cold) {
        std::filesystem::create_directories(assets);
        std::filesystem::copy(engine.parts().assetDir, assets, std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(assets / "navmesh");
        engine.parts().assetDir = assets.string();
    }
    if (!cold) engine.loadSceneNow("Game Play");  // fills the cache
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (auto& f : std::filesystem::directory_iterator(cache))
                if (f.path() != assets) std::filesystem::remove_all(f.path());
            state.ResumeTiming();
        }
        engine.loadSceneNow("Game Play");
        benchmark::DoNotOptimize(engine.objects().size());
    }
    state.counters["objects"] = static_cast<double>(engine.objects().size());
    std::filesystem::remove_all(cache);
    ::unsetenv("BC_CACHE_DIR");
}

void LoadGamePlay(benchmark::State& state) { loadGamePlay(state, false); }
void LoadGamePlayBuildingTheNavMesh(benchmark::State& state) { loadGamePlay(state, true); }

BENCHMARK(LoadGamePlay)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadGamePlayBuildingTheNavMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
