#include "frontends/window/window_runner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/services/desktop_services.h"
#include "frontends/frame_loop.h"
#include "frontends/window/frame_record.h"
#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl_renderer.h"
#include "frontends/window/openal_audio.h"
#include "frontends/window/playback.h"
#include "frontends/window/quality_choice.h"
#include "frontends/window/scene_bindings.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/scaled_frame.h"
#include "frontends/window/settings_apply.h"
#include "frontends/window/sdl_window.h"
#include "frontends/window/settings_screen.h"
#include "frontends/window/window_settings.h"
#include "frontends/window/ui_layer.h"
#include "frontends/window/virtual_pad.h"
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
    b.input = o.observer ? o.observer->watchInput(std::move(in)) : std::move(in);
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

    std::unique_ptr<VirtualPad> pad;
    try {
        if (!o.virtualPadFile.empty()) pad = std::make_unique<VirtualPad>(o.virtualPadFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 1;
    }

    SdlInput* in = nullptr;
    StartedEngine started;
    try {
        started = startEngine(o.game, windowBackends(o, in), {o.dataDir, o.memorySettings, true});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 2;
    }
    for (const auto& w : started.warnings) std::fprintf(stderr, "bikechase: %s\n", w.c_str());
    EngineLoop& engine = *started.engine;
    OpenAlAudio* sound = engine.system<OpenAlAudio>();
    for (const auto& w : takeStoredVolumes(sound, engine.settings())) std::fprintf(stderr, "bikechase: %s\n", w.c_str());
    in->setEngine(&engine);
    if (o.observer) o.observer->started(engine);
    SceneBindings scene(engine, o.game.controls);
    FrameLoop loop(engine, [in] { in->endFrame(); });
    if (o.pilot) loop.ride(*o.pilot, *started.input);
    // A test slows the reading of the scene files to see the frames go on meanwhile.
    if (const char* ms = std::getenv("BC_SLOW_SCENE_READ_MS"))
        engine.setScenePrepareHook([wait = std::chrono::milliseconds(std::atoi(ms))] { std::this_thread::sleep_for(wait); });
    // The first scene is read while the frames draw: its failure there is a failed start.
    bool sceneUp = false;
    engine.addSceneLoadedListener([&](const std::string&) { sceneUp = true; });
    try {
        loadFirstScene(o, started);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 2;
    }

    // The player's choices, read once; a damaged one is told and left as it is.
    std::vector<std::string> warnings;
    WindowSettings settings = runSettings(o, engine.settings(), sound, warnings);
    std::vector<BoundAction> bound = loadBindings(o.game.controls.bindings, engine.settings(), warnings);
    for (const auto& w : warnings) std::fprintf(stderr, "bikechase: %s\n", w.c_str());
    QualityProbe probe;
    in->rebind(bound);
    SettingsScreen settingsScreen(settings, o.game.controls.bindings, bound, o.game.controls.switches, engine.settings(), {});
    ScaledFrame frame;
    WindowControls controls(engine, *in, window, *ui, *started.ads, scene, settingsScreen, settings.touchControls);
    if (sound) controls.uiSound = [sound](UiSound s) { sound->play(s); };
    if (o.observer) controls.onPress = [&](const UIButton& b) { o.observer->pressed(b); };
    WindowView view{*renderer, *ui, scene, *in, *started.ads, frame, settingsScreen, *window.frames};
    const SettingsTargets targets{window, sound, controls, *ui, view, *renderer};
    settingsScreen.setHooks({[&](std::string_view) { applyWindowSettings(settings, targets); }, [&] { in->rebind(bound); }});
    applyWindowSettings(settings, targets);
    FrameRecord record(o);
    SdlWindow::Size size;
    loop.setInput([&](float dt) {
        if (pad) pad->poll();
        if (engine.backgroundWork()) {
            controls.pollClosingAndFocus();
            return;
        }
        controls.poll(size, dt);
        in->advanceKeys(dt);
    });
    // Unfocused outside play, time stands still; in play the pause has done that.
    loop.setHold([&] { return !controls.focused && !scene.inPlay(); });

    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    auto msSince = [ticks](Uint64 t) { return (SDL_GetPerformanceCounter() - t) * 1000.0 / ticks; };
    Uint64 last = SDL_GetPerformanceCounter();
    int exitCode = 0;
    long frameNumber = 0;
    // A frame's input and simulation; false when the run cannot go on.
    auto simulate = [&] {
        size = window.size();
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = o.frameDt > 0 ? static_cast<float>(o.frameDt) : static_cast<float>((now - last) / ticks);
        last = now;
        if (o.observer) o.observer->frameBegins(dt);
        loop.input(dt);
        try {
            loop.pilot();
            loop.step(dt);
            if (o.observer) o.observer->frameEnded(loop.lastFrameRan());
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "bikechase: %s\n", ex.what());
            exitCode = sceneUp ? 1 : 2;
            return false;
        }
        return true;
    };
    // What a frame draws over the world, chosen before its scene is read.
    bool overlayShown = true;
    auto chooseOverlay = [&] {
        renderer->overlay().clear();
        overlayShown = o.overlayEvery <= 0 || (frameNumber++ / o.overlayEvery) % 2 == 0;
        if (o.observer && overlayShown) o.observer->addOverlay(engine, renderer->overlay());
    };
    // Each frame is submitted, the next one simulated and its scene read while the renderer's
    // threads draw it, and then it is put together and handed to the window's presenter.
    bool simulated = simulate();
    chooseOverlay();
    while (simulated && controls.running) {
        record.frameStarts();
        record.overlayShown(overlayShown);
        const SdlWindow::Size shown = size;
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        view.submit(engine, controls, shown, engine.backgroundWork());
        // The first run's quality is chosen by the time the frame takes alone, without the overlap.
        const bool probing = !settings.qualityChosen && probe.measuring();
        if (probing) glFinish();
        // Not while the quality is being chosen: the builds would slow the frames it is chosen by.
        else window.shaders->want(renderer->quality(), view.scaled());
        const double drawMs = msSince(drawStart);
        record.drawn();
        const double runTime = engine.time().realtimeSinceStartup;
        simulated = simulate();
        if (simulated) {
            chooseOverlay();
            // Its shadows too, unless the frame is timed alone.
            view.prepare(engine, size, engine.backgroundWork(), !probing);
        }
        record.simulated();
        const Uint64 presentStart = SDL_GetPerformanceCounter();
        view.present(shown);
        if (probing) {
            glFinish();
            if (auto q = probe.add(drawMs + msSince(presentStart))) {
                settings.quality = *q;
                saveWindowSetting(settings, kQualityKey, engine.settings());
                applyWindowSettings(settings, targets);
            }
        }
        record.uiDone();
        if (!record.screenshotIfDue(runTime, window.frames->target(), shown.w, shown.h)) exitCode = 1;
        window.frames->show();
        const double frameMs = record.frameEnds();
        if (std::unique_ptr<Playback> ride = o.observer ? o.observer->takePlayback() : nullptr) {
            // The ride watched again runs in an engine of its own; this one waits where it was.
            if (!playBack(o, window, *renderer, *ui, *ride)) controls.running = false;
            last = SDL_GetPerformanceCounter();
            continue;
        }
        if (o.quitAfter > 0 && runTime >= o.quitAfter) controls.running = false;
        if (settings.frameCap > 0) {
            const double budget = 1000.0 / settings.frameCap;
            if (frameMs < budget) SDL_Delay(static_cast<Uint32>(budget - frameMs));
        }
    }
    return exitCode;
}

}  // namespace bc
