#pragma once
// What the window looks up in the running scene (the play controller, the bike camera), found
// once when a scene loads instead of by a search over every component each frame.
#include <string>
#include <vector>

#include "engine/core/engine_loop.h"

namespace bc {

class BikeCamera;
struct ComponentType;

class SceneBindings {
public:
    // Follows every scene `engine` loads from now on.
    explicit SceneBindings(EngineLoop& engine);

    // The play controller while it is active and enabled (the game is in play), else null.
    Component* playControls() const;
    bool inPlay() const { return playControls() != nullptr; }
    // Calls the play controller's operation `op`; false without the controller or the operation.
    bool callPlay(const std::string& op) const;
    // The first active bike camera, or null.
    BikeCamera* bikeCamera() const;

private:
    void sceneLoaded();

    EngineLoop& engine_;
    const ComponentType* playType_ = nullptr;
    // The objects that carried them at the load, in creation order.
    std::vector<ObjectId> playObjects_, cameraObjects_;
};

}  // namespace bc
