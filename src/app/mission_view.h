#pragma once
// The scene's mission controller as the runner watches it: looked up once when a scene loads,
// not by a walk over every component on every frame.
#include <string>

#include "engine/core/engine_loop.h"

namespace bc {

class MovePlayer;

// "complete" or "gameover" once the mission's outcome panel shows; empty for none or no mission.
std::string outcomeOf(const MovePlayer* mission);

class MissionView {
public:
    // Looks the mission up in the scene now loaded, and again after every scene load.
    explicit MissionView(EngineLoop& engine);
    MissionView(const MissionView&) = delete;
    MissionView& operator=(const MissionView&) = delete;

    // Null when the scene has none, or it has been destroyed.
    const MovePlayer* mission() const;
    std::string outcome() const { return outcomeOf(mission()); }

private:
    void resolve();

    EngineLoop& engine_;
    ObjectId id_ = 0;
    const MovePlayer* mission_ = nullptr;
};

}  // namespace bc
