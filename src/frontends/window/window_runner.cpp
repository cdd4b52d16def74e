#include "frontends/window/window_runner.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/services/desktop_services.h"
#include "frontends/frame_loop.h"
#include "frontends/window/frame_record.h"
#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl_renderer.h"
#include "frontends/window/openal_audio.h"
#include "frontends/window/quality_choice.h"
#include "frontends/window/scene_bindings.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/sdl_window.h"
#include "frontends/window/ui_layer.h"
#include "frontends/window/window_controls.h"
#include "frontends/window/window_view.h"

namespace bc {

namespace {

// The window's backends: the player's input, the desktop's services, the sound.
FrontEndBackends windowBackends(const WindowOptions& o, SdlInput*& input) {
    FrontEndBackends b;
    auto in = std::make_unique<SdlInput>(o.game.controls.onScreen, o.game.controls.bindings);
    input = in.get();
    b.scripted = &in->scripted();
    b.input = std::move(in);
    auto services = std::make_unique<DesktopServices>();
    services->setKeepAwakeHook([] { SDL_DisableScreenSaver(); });
    b.services = std::move(services);
    b.adSeconds = o.adSeconds;
    b.systems.push_back(std::make_unique<OpenAlAudio>(AudioOptions{o.recordAudioFile, o.mute}));
    return b;
}

// The first scene: a level, a scene file or a scene by name.
void loadFirstScene(const WindowOptions& o, StartedEngine& started) {
    if (o.level) {
        if (!started.level) throw std::runtime_error("--level: this game hands the window no level start");
        started.startLevel(*o.level);
    }
    else if (!o.sceneFile.empty()) started.engine->loadSceneFile(o.sceneFile);
    else started.engine->loadSceneNow(o.scene);
}

}  // namespace

int runWindowed(const WindowOptions& o) {
    SdlWindow window;
    if (!window.open(o)) return 1;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<UiLayer> ui;
    try {
        renderer = std::make_unique<GlRenderer>();
        ui = std::make_unique<UiLayer>(window.window, window.gl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 1;
    }

    SdlInput* in = nullptr;
    StartedEngine started;
    try {
        started = startEngine(o.game, windowBackends(o, in), {o.dataDir, o.memorySettings});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 2;
    }
    for (const auto& w : started.warnings) std::fprintf(stderr, "bikechase: %s\n", w.c_str());
    EngineLoop& engine = *started.engine;
    // The quality: asked for, saved, or measured on the first frames at medium and saved.
    const std::optional<Quality> chosen = o.quality ? o.quality : savedQuality(engine.settings());
    QualityProbe probe;
    renderer->setQuality(chosen.value_or(Quality::Medium));
    in->setEngine(&engine);
    SceneBindings scene(engine, o.game.controls);
    FrameLoop loop(engine, [in] { in->endFrame(); });
    if (o.pilot) loop.ride(*o.pilot, *started.input);
    try {
        loadFirstScene(o, started);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 2;
    }

    WindowControls controls(engine, *in, window, *ui, *started.ads, scene, o.touchControls);
    WindowView view{*renderer, *ui, scene, *in, *started.ads};
    FrameRecord record(o);
    SdlWindow::Size size;
    loop.setInput([&](float dt) {
        controls.poll(size);
        in->advanceKeys(dt);
    });
    // Unfocused outside play, time stands still; in play the pause has done that.
    loop.setHold([&] { return !controls.focused && !scene.inPlay(); });

    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int exitCode = 0;
    while (controls.running) {
        record.frameStarts();
        size = window.size();
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = o.frameDt > 0 ? static_cast<float>(o.frameDt) : static_cast<float>((now - last) / ticks);
        last = now;
        loop.input(dt);
        try {
            loop.pilot();
            loop.step(dt);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "bikechase: %s\n", ex.what());
            exitCode = 1;
            break;
        }
        record.simulated();

        const Uint64 drawStart = SDL_GetPerformanceCounter();
        view.draw(engine, controls, size, record);
        if (!chosen && probe.measuring()) {
            glFinish();
            if (auto q = probe.add((SDL_GetPerformanceCounter() - drawStart) * 1000.0 / ticks)) {
                renderer->setQuality(*q);
                saveQuality(engine.settings(), *q);
            }
        }
        const double runTime = engine.time().realtimeSinceStartup;
        if (!record.screenshotIfDue(runTime, size.w, size.h)) exitCode = 1;
        SDL_GL_SwapWindow(window.window);
        const double frameMs = record.frameEnds();
        if (o.quitAfter > 0 && runTime >= o.quitAfter) controls.running = false;
        if (o.maxFps > 0) {
            const double budget = 1000.0 / o.maxFps;
            if (frameMs < budget) SDL_Delay(static_cast<Uint32>(budget - frameMs));
        }
    }
    return exitCode;
}

}  // namespace bc
