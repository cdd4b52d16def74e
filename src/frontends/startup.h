#pragma once
// The one start-up every front end runs: it pairs the engine with its backends (settings, input,
// services, ads, audio, physics, navigation) in one order, with one set of messages.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/simulated_ads.h"
#include "engine/core/system.h"
#include "engine/headless/scripted_input.h"
#include "engine/core/engine_loop.h"
#include "platform/front_end.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace bc {

// What the game hands a front end: its components and its operations. The engine and the front
// ends know no game names; they call these.
struct GameEntry {
    std::function<void()> registerComponents;
    // Starts level `n` from the first scene on (the menu's way into play).
    std::function<void(EngineLoop&, int n)> startLevel;
    // What a front end with a player shows and binds: on-screen controls, keys, help, operations.
    FrontEndControls controls;
};

// What a front end brings to the engine.
struct FrontEndBackends {
    std::unique_ptr<TouchControls> input;
    ScriptedInput* scripted = nullptr;  // the part of `input` that code (autopilot, scripts) sets
    std::unique_ptr<PlatformServices> services;
    double adSeconds = -1;  // how long a simulated full-screen ad stays up; < 0: as configured
    std::vector<std::unique_ptr<EngineSystem>> systems;  // after the engine's own (e.g. the sound)
};

struct StartOptions {
    std::string dataDir;          // the settings store's folder; empty: the user's data folder
    bool memorySettings = false;  // keep settings in memory only
    // Long work for a scene (reading its files, a navigation-mesh build) runs on another thread
    // while the frames wait for it, and its objects are made over several frames, so that a
    // front end with a window goes on drawing; else it runs at once.
    bool backgroundWork = false;
};

struct StartedEngine {
    std::unique_ptr<EngineLoop> engine;
    ScriptedInput* input = nullptr;          // the input code sets, whichever front end
    std::shared_ptr<AdSimulation> ads;       // what the simulated ads show
    std::vector<std::string> warnings;       // e.g. a damaged settings file moved aside
    std::function<void(EngineLoop&, int)> level; // the game's start of a level

    void startLevel(int n) { level(*engine, n); }
};

// Throws std::runtime_error (naming the file) when the engine cannot be set up.
StartedEngine startEngine(const GameEntry& game, FrontEndBackends backends, const StartOptions& options);

// The SQLite store in `dataDir` (the user's data folder when empty), or memory when asked or when
// the folder cannot be used; what went wrong goes to `warnings`.
std::unique_ptr<SettingsStore> openSettings(const std::string& dataDir, bool memorySettings,
                                            std::vector<std::string>& warnings);

}  // namespace bc
