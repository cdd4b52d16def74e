#include "frontends/window/scene_bindings.h"

#include "kit/BikeCamera.h"
#include "platform/reflect.h"

namespace bc {
namespace {

constexpr const char* kPlayControls = "GamePlayManager";

Component* instanceOn(const GameObject& o, const ComponentType& type) {
    for (auto& c : o.components())
        if (c->enabled() && type.isInstance(*c)) return c.get();
    return nullptr;
}

}  // namespace

SceneBindings::SceneBindings(EngineLoop& engine) : engine_(engine) {
    engine.addSceneLoadedListener([this](const std::string&) { sceneLoaded(); });
}

void SceneBindings::sceneLoaded() {
    playObjects_.clear();
    cameraObjects_.clear();
    playType_ = ComponentRegistry::instance().find(kPlayControls);
    for (GameObject* o : engine_.objects()) {
        if (playType_)
            for (auto& c : o->components())
                if (playType_->isInstance(*c)) {
                    playObjects_.push_back(o->id());
                    break;
                }
        if (o->getComponent<BikeCamera>()) cameraObjects_.push_back(o->id());
    }
}

Component* SceneBindings::playControls() const {
    if (!playType_) return nullptr;
    for (ObjectId id : playObjects_) {
        const GameObject* o = engine_.find(id);
        if (!o || !o->alive() || !o->activeInHierarchy()) continue;
        if (Component* c = instanceOn(*o, *playType_)) return c;
    }
    return nullptr;
}

bool SceneBindings::callPlay(const std::string& op) const {
    Component* c = playControls();
    if (!c) return false;
    if (!playType_->findOp(op)) return false;
    callOperation(*c, *playType_, op, {});
    return true;
}

BikeCamera* SceneBindings::bikeCamera() const {
    for (ObjectId id : cameraObjects_) {
        const GameObject* o = engine_.find(id);
        if (o && o->activeInHierarchy())
            if (auto* camera = o->getComponent<BikeCamera>()) return camera;
    }
    return nullptr;
}

}  // namespace bc
