#pragma once
// An engine system (physics, navigation, audio, input) hooks into the loop at fixed points.
#include <optional>

#include "platform/object.h"

namespace bc {

class Engine;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beforeFrame(Engine&) {}             // start of a frame: poll input
    virtual void physicsStep(Engine&, float dt) {}   // after the physics-step calls: simulate, report contacts
    virtual void afterUpdate(Engine&) {}             // after the frame calls: agents, sound clocks
    virtual void sceneLoaded(Engine&) {}             // the new scene's objects exist and have awoken
    // Before the old scene's objects go (all but the persistent ones); objectDestroyed is not
    // called for each of them.
    virtual void sceneUnloading(Engine&) {}
    virtual void componentAdded(Engine&, Component&) {}
    // Changes made by calls: a component's followed fields (enabled, a collider's shape), an
    // object's active state in the hierarchy, its parent.
    virtual void componentChanged(Engine&, Component&) {}
    virtual void activeChanged(Engine&, GameObject&) {}
    virtual void reparented(Engine&, GameObject&) {}
    virtual void objectDestroyed(Engine&, GameObject&) {}  // at the end of the frame it was destroyed in
    // Long work for the scene running on another thread (a navigation-mesh build): how far it
    // has come, 0 to 1, while it runs; nothing once it is done and its result taken.
    virtual std::optional<float> backgroundWork() { return std::nullopt; }
};

}  // namespace bc
