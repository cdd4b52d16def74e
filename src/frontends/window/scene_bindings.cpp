/*
 * Runs each of the controls' scene-loaded callbacks on every load; the listener holds `this`, so
 * the object must outlive it.
 */
#include "frontends/window/scene_bindings.h"

namespace bc {

SceneBindings::SceneBindings(EngineLoop& engine, const FrontEndControls& controls) : engine_(engine), controls_(controls) {
    engine.addSceneLoadedListener([this](const std::string&) {
        for (const auto& found : controls_.sceneLoaded) found(engine_);
    });
}

}  // namespace bc
