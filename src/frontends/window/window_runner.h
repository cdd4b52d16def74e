#pragma once
// The game in a window: SDL2 for the window and input, OpenGL 3.3 for the scene, Dear ImGui
// for the UI, the HUD and the on-screen controls, OpenAL Soft for the sound.
#include <optional>
#include <string>

#include "frontends/pilot.h"
#include "frontends/run_observer.h"
#include "frontends/startup.h"
#include "frontends/window/quality.h"

namespace bc {

struct WindowOptions {
    std::string title;  // of the window
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string dataDir;          // the settings store's folder; empty: the user's data folder
    bool memorySettings = false;  // keep settings in memory only
    std::string scene;                // the first scene, by name
    std::string sceneFile;            // or a scene file
    std::optional<int> level;         // or a level, started by the game

    std::string screenshotFile;  // a PNG of the window ...
    double screenshotAt = 0;     // ... at this many seconds of the run
    std::string recordAudioFile; // a WAV of what is heard
    bool mute = false;
    double quitAfter = 0;        // seconds of the run; 0 runs until closed
    bool vsync = true;
    int maxFps = 60;             // the frame cap; 0 for none
    bool touchControls = true;   // on-screen driving controls in the play scene
    std::string frameTimesFile;  // one frame time (ms) a line, for the frame benchmark
    // For the frame benchmark: the overlay (the ghost) drawn only in every other run of this many
    // frames, and each frame's line saying whether it was; 0 draws it always.
    int overlayEvery = 0;
    double frameDt = 0;          // > 0: every frame advances the game by this, whatever the clock
                                 // says (replays, recordings, runs that must match headless ones)
    double adSeconds = -1;       // how long a simulated full-screen ad stays up; < 0: as configured
    int resolutionScale = 100;   // percent of the drawable the scene is drawn at
    std::optional<Quality> quality;  // the graphics quality; unset: the saved one, else measured

    // What the command line set for this run over the stored settings (the values above are
    // the defaults otherwise).
    struct Given {
        bool fullscreen = false, vsync = false, maxFps = false, touchControls = false, resolutionScale = false;
    } given;
    std::string virtualPadFile;  // a software game controller worked by the lines of this file

    GameEntry game;          // the game's components, its start of a level and its controls
    Pilot* pilot = nullptr;  // a rider in the player's place, through the same controls
    RunObserver* observer = nullptr;  // follows the run (the ride recorder)
};

// Runs until the window closes, Esc on the menu's first page or `quitAfter`; returns the exit code.
int runWindowed(const WindowOptions& options);

}  // namespace bc
