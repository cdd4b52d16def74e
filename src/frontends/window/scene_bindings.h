#pragma once
// The game's operations as the window calls them, bound to each scene as it loads: the game
// finds what they work on once, at the load, instead of by a search over every component each
// frame. An operation the game leaves empty does nothing.
#include "engine/core/engine_loop.h"
#include "platform/front_end.h"

namespace bc {

class SceneBindings {
public:
    // Follows every scene `engine` loads from now on; `controls` must outlive it.
    SceneBindings(EngineLoop& engine, const FrontEndControls& controls);

    const FrontEndControls& controls() const { return controls_; }
    // A round is on.
    bool inPlay() const { return controls_.inPlay && controls_.inPlay(engine_); }
    // The game's camera change (the camera key when no camera button is shown).
    void changeCamera() const {
        if (controls_.changeCamera) controls_.changeCamera(engine_);
    }
    // There is a rider to steer.
    bool driving() const { return controls_.driving && controls_.driving(engine_); }
    // The dashboard to draw, or null.
    const Dashboard* dashboard() const { return controls_.dashboard ? controls_.dashboard(engine_) : nullptr; }
    // The handler of an on-screen control pressed (down) or let go.
    void pressControl(const TouchControl& control, bool down) const {
        if (controls_.pressControl) controls_.pressControl(engine_, control, down);
    }

    // The player asked for the settings screen; taken once.
    bool takeSettingsRequest() const { return controls_.takeSettingsRequest && controls_.takeSettingsRequest(engine_); }

private:
    EngineLoop& engine_;
    const FrontEndControls& controls_;
};

}  // namespace bc
