/*
 * Runs a recorded ride through an engine of its own until the player leaves it or closes the
 * window. The recorded input goes into a ScriptedInput, looked up by the loop's frame number,
 * while the keyboard only steers the viewing: pause, speed, camera and full screen. Each pass of
 * the loop polls events, runs as many recorded frames as the speed calls for, then draws scene and
 * UI once, so a paused ride is still drawn and still answers keys.
 */
#include "frontends/window/playback.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "engine/headless/recording_services.h"
#include "frontends/frame_loop.h"
#include "frontends/window/openal_audio.h"
#include "frontends/window/scene_bindings.h"

namespace bc {
namespace {

FrontEndBackends playbackBackends(const WindowOptions& o, double adSeconds) {
    FrontEndBackends b;
    auto input = std::make_unique<ScriptedInput>();
    // Taken before the move leaves `input` empty; the object itself stays where it is, owned by
    // b.input.
    b.scripted = input.get();
    b.input = std::move(input);
    b.services = std::make_unique<RecordingServices>();  // a ride watched again opens nothing
    b.adSeconds = adSeconds;
    b.systems.push_back(std::make_unique<OpenAlAudio>(AudioOptions{"", o.mute}));
    return b;
}

// Below 1, two significant digits keep the fraction (0.25 gives "x0.25"); from 1 up a whole number
// is shown (4 gives "x4").
std::string speedText(float speed) {
    char text[16];
    std::snprintf(text, sizeof text, speed < 1 ? "x%.2g" : "x%.0f", speed);
    return text;
}

}  // namespace

// Returns the whole part of the sum and leaves the fraction in `owed`: from 0 at speed 0.25, three
// calls return 0 and the fourth returns 1.
int framesDue(float speed, float& owed) {
    owed += speed;
    const int n = static_cast<int>(owed);
    owed -= static_cast<float>(n);
    return n;
}

bool playBack(const WindowOptions& o, SdlWindow& window, GlRenderer& renderer, UiLayer& ui, Playback& ride) {
    StartedEngine started;
    try {
        started = startEngine(o.game, playbackBackends(o, ride.adSeconds), {"", true});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s: %s\n", ride.name.c_str(), e.what());
        // The same answer as for Esc, since false stands for a closed window.
        return true;
    }
    EngineLoop& engine = *started.engine;
    ScriptedInput& input = *started.input;
    SceneBindings scene(engine, o.game.controls);
    FrameLoop loop(engine, [&input] { input.endFrame(); });
    loop.setInput([&](float) { ride.input(loop.frames(), engine, input); });

    int speed = kNormalSpeed;
    bool paused = false;
    float owed = 0;
    try {
        ride.start(started);
        for (;;) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                ui.processEvent(e);
                if (e.type == SDL_QUIT) return false;
                // Key repeats are dropped, or holding Space would flip the pause over and over.
                if (e.type != SDL_KEYDOWN || e.key.repeat) continue;
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE: case SDLK_BACKSPACE: return true;
                    case SDLK_SPACE: case SDLK_p: paused = !paused; break;
                    case SDLK_UP: case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS:
                        speed = std::min(speed + 1, static_cast<int>(std::size(kPlaybackSpeeds)) - 1);
                        break;
                    case SDLK_DOWN: case SDLK_MINUS: case SDLK_KP_MINUS: speed = std::max(speed - 1, 0); break;
                    case SDLK_c: scene.changeCamera(); break;
                    case SDLK_F11: window.setFullscreen(!window.fullscreen()); break;
                    default: break;
                }
            }
            const long end = static_cast<long>(ride.dt.size());
            // The end is checked before each step, which keeps the index inside ride.dt: at x4
            // with two frames left, two run. After that the last scene stays on show until the
            // player leaves.
            if (!paused)
                for (int n = framesDue(kPlaybackSpeeds[speed], owed); n > 0 && loop.frames() < end; --n)
                    loop.frame(ride.dt[static_cast<std::size_t>(loop.frames())]);

            const SdlWindow::Size size = window.size();
            renderer.overlay().clear();
            window.frames->begin(size.w, size.h);
            renderer.draw(engine, size.w, size.h, false);
            ui.begin();
            ui.drawScene(engine, size.w, size.h, 0, 0, 0);
            if (const Dashboard* d = scene.dashboard()) ui.drawDashboard(*d, size.w, size.h);
            ui.drawAds(started.ads->screen(), size.w, size.h);
            const std::string state = loop.frames() >= end ? "REPLAY OVER" : paused ? "REPLAY PAUSED" : "REPLAY " + speedText(kPlaybackSpeeds[speed]);
            ui.drawCaption(state + "  -  Space pause, Up/Down speed, C camera, Esc back", size.w, size.h);
            ui.end();
            window.frames->show();
            SDL_Delay(o.maxFps > 0 ? static_cast<Uint32>(1000 / o.maxFps) : 0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bikechase: %s: the ride cannot be played: %s\n", ride.name.c_str(), e.what());
    }
    return true;
}

}  // namespace bc
