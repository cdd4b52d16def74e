#include "frontends/window/window_runner.h"

#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>

#include "engine/ads/ads_config.h"
#include "engine/ads/simulated_ads.h"
#include "engine/audio/audio_clock.h"
#include "engine/core/engine_parts.h"
#include "engine/core/register_components.h"
#include "engine/headless/memory_settings.h"
#include "engine/render/button_keys.h"
#include "engine/render/ui_layout.h"
#include "engine/services/desktop_services.h"
#include "engine/settings/sqlite_settings.h"
#include "frontends/window/gl_renderer.h"
#include "frontends/window/openal_audio.h"
#include "frontends/window/screenshot.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/ui_layer.h"
#include "kit/BikeCamera.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {

namespace {

// The first active component of a registered type, by the type's name.
Component* componentNamed(const Engine& engine, const std::string& typeName) {
    const ComponentType* type = ComponentRegistry::instance().find(typeName);
    if (!type) return nullptr;
    for (GameObject* o : engine.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->enabled() && type->isInstance(*c)) return c.get();
    }
    return nullptr;
}

bool callOn(Engine& engine, const std::string& typeName, const std::string& op) {
    Component* c = componentNamed(engine, typeName);
    if (!c) return false;
    const ComponentType* type = ComponentRegistry::instance().find(typeName);
    if (!type->findOp(op)) return false;
    callOperation(*c, *type, op, {});
    return true;
}

// What a camera request does: the scene's button if it has one, else the play controls'
// operation.
void request(Engine& engine, const std::string& op, int w, int h) {
    if (UIButton* b = ui::clickableButtonFor(engine, {op}, float(w), float(h))) b->press();
    else callOn(engine, "GamePlayManager", op);
}

std::unique_ptr<SettingsStore> openSettings(const WindowOptions& o) {
    if (o.memorySettings) return std::make_unique<MemorySettings>();
    try {
        auto s = SqliteSettings::open(o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir));
        if (!s->warning().empty()) std::fprintf(stderr, "bikechase: %s\n", s->warning().c_str());
        return s;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s; progress is kept in memory for this run only\n", e.what());
        return std::make_unique<MemorySettings>();
    }
}

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ~SdlSession() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

int runWindowed(const WindowOptions& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bikechase: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SdlSession sdl;
    // Without a display SDL falls back to drivers nobody can see; say so instead of running
    // an invisible game, unless those drivers were asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    if ((chosen == "offscreen" || chosen == "dummy" || chosen == "evdev") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr,
                     "bikechase: no display to open a window on (neither X11 nor Wayland).\n"
                     "Play headless instead: bikechase sim --level 1 --autopilot --until outcome\n"
                     "(see bikechase sim --help for input scripts and traces).\n");
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow("Bike Chase", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!sdl.window) {
        std::fprintf(stderr, "bikechase: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    sdl.gl = SDL_GL_CreateContext(sdl.window);
    if (!sdl.gl) {
        std::fprintf(stderr, "bikechase: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(sdl.window, sdl.gl);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    SDL_DisableScreenSaver();

    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<UiLayer> ui;
    try {
        renderer = std::make_unique<GlRenderer>();
        ui = std::make_unique<UiLayer>(sdl.window, sdl.gl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 1;
    }

    // The engine with the real services.
    registerEngineComponents();
    auto parts = std::make_unique<EngineParts>();
    parts->settings = openSettings(o);
    auto input = std::make_unique<SdlInput>();
    SdlInput* in = input.get();
    parts->input = std::move(input);
    auto services = std::make_unique<DesktopServices>();
    services->setKeepAwakeHook([] { SDL_DisableScreenSaver(); });
    parts->services = std::move(services);
    AdsConfig adsConfig;
    try {
        adsConfig = loadAdsConfig(adsConfigPath(parts->assetDir));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 2;
    }
    installAppConfig(adsConfig);
    AdSimSettings adSettings = adsConfig.simulation;
    if (o.adSeconds >= 0) adSettings.showSeconds = o.adSeconds;
    SimulatedAdServices ads = makeSimulatedAds(adSettings);
    std::shared_ptr<AdSimulation> adSim = ads.simulation;
    parts->mobileAds = std::move(ads.mobile);
    parts->videoAds = std::move(ads.video);
    Engine engine(std::move(parts));
    in->setEngine(&engine);
    engine.addSystem(std::move(ads.clock));
    installAudioClock(engine);
    AudioOptions audioOptions{o.recordAudioFile, o.mute};
    engine.addSystem(std::make_unique<OpenAlAudio>(audioOptions));

    try {
        if (o.setup) o.setup(engine);
        if (o.level) {
            engine.settings().setInt("LevelNumber", *o.level);
            engine.loadSceneNow("Game Play");
        } else if (!o.sceneFile.empty()) {
            engine.loadSceneFile(o.sceneFile);
        } else {
            engine.loadSceneNow(o.scene);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s\n", e.what());
        return 2;
    }

    std::ofstream frameTimes;
    if (!o.frameTimesFile.empty()) frameTimes.open(o.frameTimesFile);
    bool running = true, focused = true, help = false, outline = false, screenshotDone = o.screenshotFile.empty();
    bool touch = o.touchControls;
    ObjectId pressedButton = 0;
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int exitCode = 0;

    while (running) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        // Mouse and finger positions come in window units; the drawable may be larger.
        const float px = ww > 0 ? float(w) / ww : 1.0f, py = wh > 0 ? float(h) / wh : 1.0f;
        in->setOnScreenVisible(touch && engine.findObjectOfType<BikeCamera>() && engine.timeScale() > 0);
        // A key that stands for buttons clicks the one it finds, when a click would land.
        auto pressFor = [&](const std::vector<std::string>& ops) {
            UIButton* b = ui::clickableButtonFor(engine, ops, float(w), float(h));
            if (!b || adSim->screen().overlay != AdOverlay::None) return false;
            b->press();
            return true;
        };
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ui->processEvent(e);
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    focused = false;
                    // A game in play pauses through its pause button, if one is shown;
                    // elsewhere time stands.
                    pressFor(ui::kFocusLossOps);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    focused = true;
                }
            }
            SDL_Event scaled = e;
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                scaled.button.x = static_cast<int>(e.button.x * px);
                scaled.button.y = static_cast<int>(e.button.y * py);
            }
            const bool onControl = in->handle(scaled, w, h);
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                const SDL_Keycode k = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (k == SDLK_F11 || (alt && k == SDLK_RETURN)) {
                    const bool full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                } else if (k == SDLK_F1) {
                    help = !help;
                } else if (k == SDLK_F2) {
                    touch = !touch;
                } else if (k == SDLK_F3) {
                    outline = !outline;
                    engine.setGizmosEnabled(outline);
                } else if (k == SDLK_c) {
                    request(engine, "onChangeCamera", w, h);
                } else if (k == SDLK_ESCAPE || k == SDLK_p) {
                    const auto& ops = k == SDLK_ESCAPE ? ui::kEscapeKeyOps : ui::kPauseKeyOps;
                    if (help) help = false;
                    else if (!pressFor(ops) && k == SDLK_ESCAPE && !componentNamed(engine, "GamePlayManager") &&
                             ui::buttonsRunning(engine, ops).empty() && adSim->screen().overlay == AdOverlay::None)
                        running = false;  // the menu's first page, the only one without a way back
                }
            }
            if (!onControl && e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
                UIButton* b = ui::buttonAt(engine, scaled.button.x, scaled.button.y, float(w), float(h));
                pressedButton = b ? b->gameObject().id() : 0;
            }
            if (!onControl && e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
                // A click lands when it is let go over the button it began on.
                UIButton* b = ui::buttonAt(engine, scaled.button.x, scaled.button.y, float(w), float(h));
                if (b && b->gameObject().id() == pressedButton && adSim->screen().overlay == AdOverlay::None) b->press();
                pressedButton = 0;
            }
        }
        in->runHandlers(engine);
        for (PadRequest r : in->takeRequests()) {
            if (r == PadRequest::ChangeCamera) request(engine, "onChangeCamera", w, h);
            else pressFor(ui::kPauseKeyOps);
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = o.frameDt > 0 ? static_cast<float>(o.frameDt) : static_cast<float>((now - last) / ticks);
        last = now;
        in->advanceKeys(dt);
        try {
            if (o.beforeFrame) o.beforeFrame(engine);
            // Unfocused outside play, time stands still; in play the pause has done that.
            if (focused || componentNamed(engine, "GamePlayManager")) engine.frame(dt);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "bikechase: %s\n", ex.what());
            exitCode = 1;
            break;
        }
        in->endFrame();
        const Uint64 simulated = SDL_GetPerformanceCounter();

        renderer->draw(engine, w, h, outline);
        if (frameTimes) glFinish();  // so that the parts of the frame time can be told apart
        const Uint64 drawn = SDL_GetPerformanceCounter();
        ui->begin();
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        const UIButton* hovered = ui::buttonAt(engine, mx * px, my * py, float(w), float(h));
        ui->drawScene(engine, w, h, hovered ? hovered->gameObject().id() : 0, pressedButton);
        if (const auto* cam = engine.findObjectOfType<BikeCamera>(); cam && cam->bike) ui->drawDashboard(cam->dashboard, w, h);
        ui->drawOnScreenControls(engine, *in, w, h);
        ui->drawAds(adSim->screen(), w, h);
        if (help) ui->drawHelp(w, h);
        else if (!focused && !componentNamed(engine, "GamePlayManager")) ui->drawNotice("Paused", w, h);
        ui->end();
        const Uint64 uiDone = SDL_GetPerformanceCounter();

        const double runTime = engine.time().realtimeSinceStartup;
        if (!screenshotDone && runTime >= o.screenshotAt) {
            screenshotDone = true;
            if (!writeScreenshot(o.screenshotFile, w, h)) {
                std::fprintf(stderr, "bikechase: cannot write the screenshot %s\n", o.screenshotFile.c_str());
                exitCode = 1;
            }
        }
        SDL_GL_SwapWindow(sdl.window);
        const double frameMs = (SDL_GetPerformanceCounter() - frameStart) * 1000.0 / ticks;
        if (frameTimes) {
            auto ms = [&](Uint64 a, Uint64 b) { return (b - a) * 1000.0 / ticks; };
            // total, then its parts: input and simulation, the scene, the UI, the rest (swap)
            frameTimes << frameMs << ' ' << ms(frameStart, simulated) << ' ' << ms(simulated, drawn) << ' '
                       << ms(drawn, uiDone) << ' ' << ms(uiDone, SDL_GetPerformanceCounter()) << '\n';
        }
        if (o.quitAfter > 0 && runTime >= o.quitAfter) running = false;
        if (o.maxFps > 0) {
            const double budget = 1000.0 / o.maxFps;
            if (frameMs < budget) SDL_Delay(static_cast<Uint32>(budget - frameMs));
        }
    }
    return exitCode;
}

}  // namespace bc
