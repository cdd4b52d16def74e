// The headless game against bare physics, its parts, and the heap allocations of a frame in
// steady play. Every allocation of the program is counted: operator new, which Bullet's block
// pool also takes its blocks from, and Detour's own allocator, which bypasses it.
#include <benchmark/benchmark.h>

#include <DetourAlloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/bench_level.h"
#include "app/mission_view.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/physics_system.h"
#include "platform/engine.h"

namespace {

std::atomic<unsigned long> gAllocations{0};

void* counted(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* countedAligned(std::size_t n, std::size_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = align < sizeof(void*) ? sizeof(void*) : align;
    return std::aligned_alloc(a, (n + a - 1) / a * a);
}
void* detourAlloc(std::size_t n, dtAllocHint) { return counted(n); }

// Before any engine exists, so that every block Detour frees came from here.
const bool gHooked = [] {
    dtAllocSetCustom(detourAlloc, std::free);
    return true;
}();

}  // namespace

// The replacements pair malloc with free on purpose; GCC cannot tell them from a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = countedAligned(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using bc::bench::Clock;
using bc::bench::LevelRun;
using bc::bench::secondsSince;

constexpr int kLevel = 16;       // ten checkpoints: the longest ride
constexpr double kWarmup = 6;    // the pursuers hold still for the first 5 seconds

std::unique_ptr<LevelRun> warmLevel(int pursuers = 3) {
    (void)gHooked;
    auto run = std::make_unique<LevelRun>(kLevel, pursuers);
    run->run(kWarmup);
    return run;
}

// One engine frame of steady play with `state.range(0)` pursuers, timed and its allocations
// counted apart from the autopilot's (it stands in for the player, and is counted on its own).
// Frames that load a scene or follow the level's outcome are left out.
void Frame(benchmark::State& state) {
    const int pursuers = static_cast<int>(state.range(0));
    auto run = warmLevel(pursuers);
    auto mission = std::make_unique<bc::MissionView>(run->engine());
    unsigned long allocations = 0, worst = 0, pilotAllocations = 0, pilotWorst = 0;
    long frames = 0;
    for (auto _ : state) {
        const unsigned long beforePilot = gAllocations.load(std::memory_order_relaxed);
        run->pilot();
        const unsigned long pilot = gAllocations.load(std::memory_order_relaxed) - beforePilot;
        const int loads = run->sceneLoads();
        const unsigned long before = gAllocations.load(std::memory_order_relaxed);
        run->step();
        const unsigned long n = gAllocations.load(std::memory_order_relaxed) - before;
        if (run->sceneLoads() != loads || !mission->outcome().empty()) {
            // Past the outcome come panels and sequences, not play: ride the level again.
            if (!mission->outcome().empty()) {
                mission.reset();
                run = warmLevel(pursuers);
                mission = std::make_unique<bc::MissionView>(run->engine());
            }
            state.SetIterationTime(0);
            continue;
        }
        state.SetIterationTime(run->lastEngineSeconds());
        allocations += n;
        worst = std::max(worst, n);
        pilotAllocations += pilot;
        pilotWorst = std::max(pilotWorst, pilot);
        ++frames;
    }
    const double f = frames ? static_cast<double>(frames) : 1;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / f;
    state.counters["allocs max"] = static_cast<double>(worst);
    state.counters["pilot allocs/frame"] = static_cast<double>(pilotAllocations) / f;
    state.counters["pilot allocs max"] = static_cast<double>(pilotWorst);
    state.counters["steady frames"] = static_cast<double>(frames);
}
BENCHMARK(Frame)->Arg(3)->Arg(10)->Arg(30)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Simulated seconds per real second for 90 s of play (or to the level's end) with
// `state.range(0)` pursuers, beside the libraries' own work on the same bodies and agents: a bare
// Bullet world and a bare crowd. Repeated, so that each figure has a median of its own.
void HeadlessLevelVersusLibraries(benchmark::State& state) {
    for (auto _ : state) {
        bc::bench::BenchOptions o;
        o.level = kLevel;
        o.pursuers = static_cast<int>(state.range(0));
        o.seconds = 90;
        o.warmup = kWarmup;
        const bc::bench::RideRun r = bc::bench::timeRide(o);
        state.SetIterationTime(r.engineSeconds + r.bulletSeconds + r.crowdSeconds);
        state.counters["realTimeFactor"] = r.realTimeFactor();
        state.counters["bulletBaselineRealTimeFactor"] = r.bulletRealTimeFactor();
        state.counters["crowdBaselineUs"] = r.crowdUsPerFrame();
        state.counters["libraryBaselineRealTimeFactor"] = r.libraryRealTimeFactor();
        state.counters["gameOverLibraries"] = r.gameOverLibraries();
        state.counters["frameUs"] = r.frameMeanUs();
    }
}
BENCHMARK(HeadlessLevelVersusLibraries)
    ->Arg(3)->Arg(10)->Arg(30)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BareStep(benchmark::State& state) {
    auto run = warmLevel();
    bc::bench::BareWorld bare(*run);
    for (auto _ : state) bare.step();
    state.counters["x realtime"] = benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareStep)->Unit(benchmark::kMicrosecond);

// What following the game's changes costs a physics step (enabled states, shapes, parents and
// poses that game code changed in a frame of play), beside a step of the same bodies in a
// bare Bullet world.
void ColliderCheckAgainstBareStep(benchmark::State& state) {
    constexpr int kFrames = 3000;
    double check = 0, bare = 0;
    for (auto _ : state) {
        auto run = warmLevel();
        auto mission = std::make_unique<bc::MissionView>(run->engine());
        auto* physics = run->engine().system<bc::PhysicsSystem>();
        int frames = 0;
        while (frames < kFrames) {
            run->frame();
            if (!mission->outcome().empty()) {
                run = warmLevel();
                mission = std::make_unique<bc::MissionView>(run->engine());
                physics = run->engine().system<bc::PhysicsSystem>();
                continue;
            }
            const auto t = Clock::now();
            physics->followChanges(run->engine());
            check += secondsSince(t);
            ++frames;
        }
        bc::bench::BareWorld world(*run);
        for (int i = 0; i < kFrames; ++i) {
            const auto t = Clock::now();
            world.step();
            bare += secondsSince(t);
        }
        state.SetIterationTime(check + bare);
    }
    const double n = static_cast<double>(state.iterations()) * kFrames;
    state.counters["check us"] = check / n * 1e6;
    state.counters["bare step us"] = bare / n * 1e6;
    state.counters["check over bare %"] = bare > 0 ? check / bare * 100 : 0;
}
BENCHMARK(ColliderCheckAgainstBareStep)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A component's engine call, made directly on a level in play.
void ComponentCall(benchmark::State& state, const char* type, bool physicsStep) {
    auto run = warmLevel();
    auto all = bc::bench::findComponents(run->engine(), type);
    if (all.empty()) {
        state.SkipWithError("no such component in the level");
        return;
    }
    for (auto _ : state)
        for (bc::Component* c : all) {
            if (physicsStep) c->fixedUpdate();
            else c->update();
        }
    state.counters["components"] = static_cast<double>(all.size());
}
BENCHMARK_CAPTURE(ComponentCall, DriveStep, "BikeControl", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComponentCall, CheckpointStep, "MovePlayer", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComponentCall, PursuerStep, "FollowPlayer", false)->Unit(benchmark::kMicrosecond);

// Three agents whose destinations are set every frame, as the pursuers do.
void CrowdUpdate(benchmark::State& state) {
    auto run = warmLevel();
    auto* nav = run->engine().system<bc::NavigationSystem>();
    auto pursuers = bc::bench::findComponents(run->engine(), "FollowPlayer");
    if (!nav || pursuers.empty()) {
        state.SkipWithError("no navigation or no pursuers");
        return;
    }
    for (auto _ : state) {
        const auto t = Clock::now();
        nav->afterUpdate(run->engine());
        state.SetIterationTime(secondsSince(t));
        for (bc::Component* p : pursuers) p->update();
    }
}
BENCHMARK(CrowdUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SceneLoad(benchmark::State& state) {
    auto run = warmLevel();
    for (auto _ : state) run->engine().loadSceneNow("Game Play");
}
BENCHMARK(SceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
