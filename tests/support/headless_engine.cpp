/*
 * Builds an engine from in-memory parts, steps it by frames, and loads scenes from text by way of
 * a temporary file. The raw pointers to settings, input and services let a test reach parts that
 * the engine owns, so they must not be used after it is gone.
 */
#include "support/headless_engine.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/register_components.h"

namespace bc::test {

HeadlessEngine::HeadlessEngine() {
    registerEngineComponents();
    auto parts = std::make_unique<EngineParts>();
    auto s = std::make_unique<MemorySettings>();
    auto i = std::make_unique<ScriptedInput>();
    auto v = std::make_unique<RecordingServices>();
    // Taken before the moves below, which leave the unique pointers null.
    settings = s.get();
    input = i.get();
    services = v.get();
    parts->settings = std::move(s);
    parts->input = std::move(i);
    parts->services = std::move(v);
    ads = std::make_shared<ScriptedAds>();
    auto adServices = makeScriptedAdServices(ads);
    parts->mobileAds = std::move(adServices.mobile);
    parts->videoAds = std::move(adServices.video);
    engine = std::make_unique<EngineLoop>(std::move(parts));
    loop = std::make_unique<FrameLoop>(*engine, [this] { input->endFrame(); });
}

void HeadlessEngine::run(int frames, float dt) {
    loop->run(frames, dt);
}

// Rounds to the nearest whole frame: 5.1 s at 1/60 gives 306.
void HeadlessEngine::runFor(float seconds, float dt) { run(static_cast<int>(std::lround(seconds / dt)), dt); }

void HeadlessEngine::loadSceneText(const std::string& json, const std::string& file) {
    // The process id keeps test programs running side by side from overwriting each other's file.
    const auto path = std::filesystem::temp_directory_path() / ("bc-" + std::to_string(::getpid()) + "-" + file);
    {
        // The inner block closes the stream, so the text is fully written before the load reads
        // it.
        std::ofstream out(path);
        out << json;
    }
    // Removed on the way out too when the load throws, as the tests of bad scenes make it.
    struct Remove {
        std::filesystem::path p;
        // The error code overload keeps a failed removal from throwing out of a destructor.
        ~Remove() { std::error_code ec; std::filesystem::remove(p, ec); }
    } remove{path};
    engine->loadSceneFile(path.string());
    // Loaded in the background, it stands after the frames that make it.
    while (engine->sceneLoadPending() && engine->backgroundWork()) run(1);
}

}  // namespace bc::test
