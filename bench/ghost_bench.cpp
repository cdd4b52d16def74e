// The ghost's own work in a frame of level 16 (its pose looked up in the best ride, the bike's
// meshes moved there as draw items) against the engine's frame on the same play.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/bench_level.h"
#include "bike/BikeControl.h"
#include "engine/render/ghost.h"

namespace {

using bc::bench::Clock;
using bc::bench::LevelRun;
using bc::bench::secondsSince;

constexpr int kLevel = 16;
constexpr float kPoseInterval = 1.0f / 20.0f;  // as the rides are recorded
constexpr float kRideSeconds = 100;            // about the autopilot's ride of level 16

// A ride as long as level 16's, its poses along a wavy line: the lookup's cost depends on how
// many poses there are, not on where they lie.
std::vector<bc::render::GhostPose> longRide() {
    std::vector<bc::render::GhostPose> poses;
    for (float t = 0; t <= kRideSeconds; t += kPoseInterval)
        poses.push_back({t, bc::Vec3{t * 10, 0, 5 * std::sin(t)}, glm::angleAxis(0.1f * t, bc::Vec3{0, 1, 0})});
    return poses;
}

// Each iteration: one frame of play, then the ghost's work for that frame, timed apart. The
// reported time is the ghost's; "of engine frame" is its share of the engine's frame. 3000 frames
// are 50 s of play, within the ride: its time alone would call for endless iterations.
void GhostFrameWork(benchmark::State& state) {
    LevelRun run(kLevel, 3);
    run.run(6);
    const auto poses = longRide();
    std::vector<bc::render::DrawItem> items;
    double ghost = 0, engine = 0;
    long frames = 0;
    for (auto _ : state) {
        const int loads = run.sceneLoads();
        run.frame();
        const bc::BikeControl* bike = run.engine().findObjectOfType<bc::BikeControl>(false);
        if (run.sceneLoads() != loads || !bike) {
            state.SetIterationTime(0);
            continue;
        }
        const auto start = Clock::now();
        items.clear();
        const float t = static_cast<float>(run.engine().time().timeSinceLevelLoad);
        if (const auto pose = bc::render::poseAt(poses, t)) bc::render::addGhostItems(bike->gameObject(), *pose, 0, items);
        benchmark::DoNotOptimize(items.data());
        const double s = secondsSince(start);
        state.SetIterationTime(s);
        ghost += s;
        engine += run.lastEngineSeconds();
        ++frames;
    }
    state.counters["draw items"] = static_cast<double>(items.size());
    state.counters["engine us/frame"] = frames ? engine * 1e6 / static_cast<double>(frames) : 0;
    state.counters["of engine frame"] = engine > 0 ? ghost / engine : 0;
}
BENCHMARK(GhostFrameWork)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
