// The cost of the engine's frame itself: empty, and with many objects that have frame calls.
#include <benchmark/benchmark.h>

#include "engine/core/engine_loop.h"
#include "engine/core/engine_parts.h"
#include "engine/headless/memory_settings.h"
#include "engine/headless/recording_services.h"
#include "engine/headless/scripted_input.h"

namespace {

// The loop takes ownership of the parts by move. No physics or navigation is installed and no
// component types are registered here, so the timings hold the loop's own work and whatever the
// case adds.
std::unique_ptr<bc::EngineLoop> makeEngine() {
    auto parts = std::make_unique<bc::EngineParts>();
    parts->settings = std::make_unique<bc::MemorySettings>();
    parts->input = std::make_unique<bc::ScriptedInput>();
    parts->services = std::make_unique<bc::RecordingServices>();
    return std::make_unique<bc::EngineLoop>(std::move(parts));
}

// The smallest useful frame call: one multiply and add per object, so the cost seen is mostly that
// of reaching it. A step of 1/60 s turns the angle by 1.5.
struct Spinner : bc::Component {
    float angle = 0;
    void update() override { angle += engine().time().deltaTime * 90.0f; }
};

void EmptyFrame(benchmark::State& state) {
    auto engine = makeEngine();
    for (auto _ : state) engine->frame(1.0f / 60.0f);
}
BENCHMARK(EmptyFrame);

void FrameWithObjects(benchmark::State& state) {
    auto engine = makeEngine();
    for (int i = 0; i < state.range(0); ++i) engine->createObject("o").addComponent<Spinner>();
    engine->frame(1.0f / 60.0f);  // first frame runs the start calls
    for (auto _ : state) engine->frame(1.0f / 60.0f);
    // Turns the time into a rate per object: with Arg(1000), each iteration counts as 1000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithObjects)->Arg(1000);

}  // namespace


