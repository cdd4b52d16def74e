#pragma once
// A recorded ride: how its run began (the level or the first scene, the settings, how long an ad
// stays up), every frame's time, the input the game read as input-script events, the summary the
// ride ended with, and the bike's poses for the ghost. Written as one JSON document.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine_loop.h"
#include "engine/render/ghost.h"
#include "platform/geometry.h"
#include "platform/reflect.h"

namespace bc {

class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using render::GhostPose;

struct Replay {
    int level = 0;            // the level ridden
    int startLevel = 0;       // > 0: the run began by starting this level ...
    std::string startScene;   // ... else by loading this scene
    double adSeconds = -1;    // how long a simulated full-screen ad stayed up; < 0: as configured
    Json settings = Json::object();  // the store's values at the start: numbers and texts
    std::vector<float> dt;    // every frame's time, in seconds
    Json events = Json::array();     // input-script events, `t` the start of their frame
    Json ride = Json::object();      // the summary the ride ended with
    std::vector<GhostPose> poses;    // in time order

    // The time each frame starts at: the sum of the frames before it.
    std::vector<double> frameStarts() const;
};

std::string serializeReplay(const Replay& replay);
// Throws ReplayError naming `file` and what is wrong with it (not a replay, another version,
// a field missing or out of range, cut short).
Replay parseReplay(const std::string& text, const std::string& file);
Replay loadReplay(const std::filesystem::path& file);
// Starts a fresh engine as the recorded run started: the recorded settings in its store, then its
// level (through `startLevel`) or its first scene.
void startLikeTheRecording(const Replay& replay, EngineLoop& engine, const std::function<void(int level)>& startLevel);

// Crash-safe: the file is whole, or what was there before.
void saveReplay(const std::filesystem::path& file, const Replay& replay);

}  // namespace bc
