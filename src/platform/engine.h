#pragma once
// The engine as game code sees it: time, scenes, objects, the settings store, the log, the
// touch controls, the audio volume, the platform services and the two ad services. The loop
// behind it (engine/core/engine_loop.h) is the front ends' and the tests' business.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/debug_draw.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/time.h"

namespace bc {

class SettingsStore;
class TouchControls;
class PlatformServices;
class MobileAds;
class VideoAds;
class EngineSystem;

class Engine {
public:
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- time ---
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    float timeScale() const { return time().timeScale; }
    void setTimeScale(float s) { time().timeScale = s < 0 ? 0 : s; }

    // --- audio ---
    virtual float volume() const = 0;  // the global audio volume, 0 .. 1
    virtual void setVolume(float v) = 0;

    // --- scenes ---
    // Loads a scene by name at the end of the current frame, replacing the current one.
    virtual void loadSceneAsync(const std::string& name) = 0;
    virtual const std::string& sceneName() const = 0;
    virtual bool sceneLoadPending() const = 0;

    // --- objects ---
    virtual GameObject& createObject(std::string name, GameObject* parent = nullptr) = 0;
    // A copy of a stored template by its name (assets/templates/NAME.json).
    virtual GameObject* instantiateTemplate(const std::string& name) = 0;
    // A copy of an object of the scene (with its children) at a pose.
    virtual GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation) = 0;
    // Marks the object and its children; they go at the end of the frame. Twice is harmless.
    virtual void destroy(GameObject* object) = 0;
    virtual void dontDestroyOnLoad(GameObject& object) = 0;
    virtual GameObject* find(ObjectId id) const = 0;  // null once destroyed
    virtual GameObject* findByName(std::string_view name) const = 0;
    // Every live object, in creation order.
    virtual const std::vector<GameObject*>& objects() const = 0;
    template <class T>
    T* findObjectOfType(bool activeOnly = true) const {
        for (GameObject* o : objects()) {
            if (activeOnly && !o->activeInHierarchy()) continue;
            if (auto* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    // Rises whenever an object or a component comes or goes.
    virtual std::uint64_t structureVersion() const = 0;
    // The objects that hold a T, in the order of objects(), whether active or not. Kept from one
    // call to the next while the structure stays the same: code that looks for a few kinds of
    // component every frame does not walk the whole city each time. The next call after a
    // change rebuilds the list: a walk of it adds no objects or components.
    template <class T>
    const std::vector<GameObject*>& objectsWith() const {
        return holdersOf<T>().objects;
    }
    // The first T of each object objectsWith<T>() lists, at the same places: code that reads
    // that component of many objects every frame does not look through their components.
    template <class T>
    class FirstOfEach {
    public:
        std::size_t size() const { return firsts_->size(); }
        T& operator[](std::size_t i) const { return static_cast<T&>(*(*firsts_)[i]); }

    private:
        friend class Engine;
        explicit FirstOfEach(const std::vector<Component*>& firsts) : firsts_(&firsts) {}
        const std::vector<Component*>* firsts_;
    };
    template <class T>
    FirstOfEach<T> firstOfEach() const {
        return FirstOfEach<T>(holdersOf<T>().firsts);
    }
    // Where an object came from, for messages: "FILE: object 'NAME'" for one loaded from a scene
    // or template file, "scene 'SCENE': object 'NAME'" for one made by code.
    virtual std::string describeObject(const GameObject& o) const = 0;

    // --- services ---
    virtual SettingsStore& settings() = 0;
    virtual DebugLog& log() = 0;
    virtual TouchControls& input() = 0;
    virtual PlatformServices& services() = 0;
    virtual MobileAds& mobileAds() = 0;
    virtual VideoAds& videoAds() = 0;
    virtual DebugDraw& debugDraw() = 0;
    virtual bool gizmosEnabled() const = 0;

    // The engine's system of type S, or null. Its types are the engine's own, so only engine
    // code can name one.
    template <class S>
    S* system() const {
        for (auto& s : systems()) if (auto* t = dynamic_cast<S*>(s.get())) return t;
        return nullptr;
    }

protected:
    Engine() = default;
    virtual ~Engine() = default;
    // The loop advances it; components read it in every frame call, so it is not behind a call.
    Time time_;
    virtual const std::vector<std::unique_ptr<EngineSystem>>& systems() const = 0;

private:
    struct Holders {
        bool found = false;
        std::uint64_t version = 0;
        std::vector<GameObject*> objects;
        std::vector<Component*> firsts;  // each object's first T
    };
    mutable std::map<std::type_index, Holders> holders_;
    template <class T>
    Holders& holdersOf() const {
        Holders& h = holders_[std::type_index(typeid(T))];
        if (!h.found || h.version != structureVersion()) {
            h.objects.clear();
            h.firsts.clear();
            for (GameObject* o : objects())
                if (T* t = o->getComponent<T>()) {
                    h.objects.push_back(o);
                    h.firsts.push_back(t);
                }
            h.version = structureVersion();
            h.found = true;
        }
        return h;
    }

    // What objects and components tell the loop about themselves.
    friend class Component;
    friend class GameObject;
    friend class Transform;
    virtual void addRoutine(GameObject& owner, Routine r) = 0;
    virtual void objectActivated(GameObject& o) = 0;
    virtual void componentAdded(GameObject& o, Component& c) = 0;
    // Tell the systems of a change made by a call.
    virtual void componentChanged(Component& c) = 0;
    virtual void objectActiveChanged(GameObject& o) = 0;
    virtual void objectReparented(GameObject& o) = 0;
};

inline Engine& Component::engine() const { return owner_->engine(); }

}  // namespace bc
