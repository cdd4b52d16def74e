// What the play screen's way-finding costs on a level in play: the readout's frame call, the
// minimap's marks of a frame, and the level's footprints, read once a scene.
#include <benchmark/benchmark.h>

#include "app/bench_level.h"
#include "engine/render/minimap.h"
#include "platform/engine.h"

namespace {

// Six seconds of play on level 16 before anything is measured, which takes the level past its
// first moments. Each case gets a run of its own, so none inherits state from another.
std::unique_ptr<bc::bench::LevelRun> riding() {
    auto run = std::make_unique<bc::bench::LevelRun>(16);
    run->run(6);
    return run;
}

const bc::UIMinimap* minimapOf(bc::Engine& engine) { return engine.findObjectOfType<bc::UIMinimap>(); }

void WayfindingReadout(benchmark::State& state) {
    auto run = riding();
    // The component is looked up by its type name, so renaming the type makes this case skip with
    // an error instead of failing to compile.
    bc::Component* hud = bc::bench::findComponent(run->engine(), "MissionHud");
    if (!hud) {
        state.SkipWithError("no readout in the level");
        return;
    }
    // Only this one component is called. The level itself stands still between iterations, so each
    // call sees the same scene.
    for (auto _ : state) hud->update();
}
BENCHMARK(WayfindingReadout)->Unit(benchmark::kMicrosecond);

void MinimapMarks(benchmark::State& state) {
    auto run = riding();
    const bc::UIMinimap* map = minimapOf(run->engine());
    if (!map) {
        state.SkipWithError("no minimap in the level");
        return;
    }
    // The layout is worked out once, outside the timing, for a 1280 x 720 screen; the map's frame
    // is worked out again in each iteration and is part of the cost.
    const bc::ui::Rect r = bc::ui::layout(*map, 1280, 720);
    for (auto _ : state) {
        auto marks = bc::render::mapMarks(run->engine(), bc::render::mapFrame(run->engine(), *map, r), 1.0f);
        benchmark::DoNotOptimize(marks.data());
    }
}
BENCHMARK(MinimapMarks)->Unit(benchmark::kMicrosecond);

void MinimapAreas(benchmark::State& state) {
    auto run = riding();
    const bc::UIMinimap* map = minimapOf(run->engine());
    if (!map || !map->world) {
        state.SkipWithError("no minimap world in the level");
        return;
    }
    // Outlives the loop so that the count from the last pass can be reported beside the time.
    std::size_t n = 0;
    for (auto _ : state) {
        auto areas = bc::render::mapAreas(*map->world);
        n = areas.size();
        benchmark::DoNotOptimize(areas.data());
    }
    state.counters["areas"] = static_cast<double>(n);
}
BENCHMARK(MinimapAreas)->Unit(benchmark::kMicrosecond);

}  // namespace
