#pragma once
// Something that follows a run from the outside, frame by frame: the ride recorder. It sees what
// the game reads of the input, the frames' times and the scene buttons the player presses.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/frame_view.h"

#include "engine/core/engine_loop.h"
#include "frontends/startup.h"
#include "platform/input.h"
#include "platform/presentation.h"

namespace bc {

// A recorded ride to play back: how its run starts, every frame's time and each frame's input.
struct Playback {
    std::string name;        // what it is, for messages
    double adSeconds = -1;   // how long a simulated full-screen ad stays up; < 0: as configured
    std::function<void(StartedEngine&)> start;  // the settings and the first scene
    std::vector<float> dt;
    // Sets the input of frame `frame` (from 0); throws std::runtime_error when the recording
    // names what the scene does not have.
    std::function<void(long frame, Engine&, ScriptedInput&)> input;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Wraps the input the game will read; returns what the engine reads instead.
    virtual std::unique_ptr<TouchControls> watchInput(std::unique_ptr<TouchControls> input) = 0;
    // The engine is set up and its first scene not loaded yet.
    virtual void started(EngineLoop& engine) = 0;
    // A frame of `dt` seconds begins, before the input's turn.
    virtual void frameBegins(float dt) = 0;
    // The player pressed a scene button (a click, or a key standing for it).
    virtual void pressed(const UIButton& button) = 0;
    // The frame is over; `ran`: the engine ran it (it stands while the window is held).
    virtual void frameEnded(bool ran) = 0;
    // What it shows over the scene, drawn only (the ghost); `items` comes empty.
    virtual void addOverlay(const Engine& engine, std::vector<render::DrawItem>& items) const = 0;
    // The ride the player asked to watch again since the last call, taken once; null for none.
    virtual std::unique_ptr<Playback> takePlayback() = 0;
};

}  // namespace bc
