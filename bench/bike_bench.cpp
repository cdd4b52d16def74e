// The bike's drive step on the test track: the step alone (both wheels), and a whole physics
// step of the track with it.
#include <benchmark/benchmark.h>

#include "bike/BikeControl.h"
#include "bike/register.h"
#include "engine/core/engine_loop.h"
#include "engine/core/engine_parts.h"
#include "engine/core/register_components.h"
#include "engine/headless/memory_settings.h"
#include "engine/headless/recording_services.h"
#include "engine/headless/scripted_input.h"
#include "engine/physics/register.h"
#include "kit/register.h"

namespace {

struct RidingTrack {
    std::unique_ptr<bc::EngineLoop> engine;
    bc::ScriptedInput* input = nullptr;
    bc::BikeControl* bike = nullptr;

    RidingTrack() {
        bc::registerEngineComponents();
        bc::registerPhysicsComponents();
        bc::registerBikeComponents();
        bc::registerKitComponents();
        auto parts = std::make_unique<bc::EngineParts>();
        parts->settings = std::make_unique<bc::MemorySettings>();
        auto in = std::make_unique<bc::ScriptedInput>();
        input = in.get();
        parts->input = std::move(in);
        parts->services = std::make_unique<bc::RecordingServices>();
        engine = std::make_unique<bc::EngineLoop>(std::move(parts));
        bc::installPhysicsAndNavigation(*engine);
        engine->loadSceneNow("Test Track");
        bike = engine->findByName("Bike")->getComponent<bc::BikeControl>();
        // Rolling at full throttle, both wheels on the street, surface effects made.
        input->setAxis("Vertical", 1);
        for (int i = 0; i < 200; ++i) frame();
    }
    void frame() {
        engine->frame(0.02f);
        input->endFrame();
    }
};

void BikeDriveStep(benchmark::State& state) {
    RidingTrack t;
    bc::Component& drive = *t.bike;
    t.engine->time().deltaTime = t.engine->time().fixedDeltaTime;
    for (auto _ : state) drive.fixedUpdate();
}
BENCHMARK(BikeDriveStep)->Unit(benchmark::kMicrosecond);

void TrackPhysicsStepWithBike(benchmark::State& state) {
    RidingTrack t;
    for (auto _ : state) t.frame();  // one physics step a frame
}
BENCHMARK(TrackPhysicsStepWithBike)->Unit(benchmark::kMicrosecond);

}  // namespace
