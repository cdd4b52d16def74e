#pragma once
// The objects that carried a component of type C when a scene loaded, in creation order: what
// an operation called every frame looks at, instead of searching every component of the scene.
#include <vector>

#include "platform/engine.h"

namespace bc {

template <class C>
class LoadedCarriers {
public:
    // Once the scene has loaded.
    void find(const Engine& engine) {
        ids_.clear();
        for (GameObject* o : engine.objects())
            if (o->getComponent<C>()) ids_.push_back(o->id());
    }

    // The first C that `accept` takes on a carrier still alive and active in the hierarchy.
    template <class Accept>
    C* first(const Engine& engine, Accept accept) const {
        for (ObjectId id : ids_) {
            const GameObject* o = engine.find(id);
            if (!o || !o->alive() || !o->activeInHierarchy()) continue;
            for (C* c : o->getComponents<C>())
                if (accept(*c)) return c;
        }
        return nullptr;
    }

private:
    std::vector<ObjectId> ids_;
};

}  // namespace bc
