#pragma once
// A bare headless engine for tests: the engine's own components only (a test adds the systems it
// wants), memory settings, scripted input, recording services, scripted ads; run by the front
// ends' one loop.
#include <memory>
#include <string>

#include "engine/core/engine_loop.h"
#include "engine/core/engine_parts.h"
#include "engine/headless/memory_settings.h"
#include "engine/headless/recording_services.h"
#include "engine/headless/scripted_input.h"
#include "frontends/frame_loop.h"
#include "support/scripted_ads.h"

namespace bc::test {

struct HeadlessEngine {
    HeadlessEngine();
    EngineLoop& operator*() { return *engine; }
    EngineLoop* operator->() { return engine.get(); }
    // Runs `frames` frames of `dt` real seconds each.
    void run(int frames, float dt = 1.0f / 60.0f);
    // Runs frames until `seconds` of real time have passed.
    void runFor(float seconds, float dt = 1.0f / 60.0f);
    // Loads a scene from JSON text at once, or, with the engine loading scenes in the background,
    // over the frames that take.
    void loadSceneText(const std::string& json, const std::string& file = "test-scene.json");

    MemorySettings* settings = nullptr;
    ScriptedInput* input = nullptr;
    RecordingServices* services = nullptr;
    std::shared_ptr<ScriptedAds> ads;  // both advertising services, scripted by the test
    std::unique_ptr<EngineLoop> engine;
    std::unique_ptr<FrameLoop> loop;
};

}  // namespace bc::test
