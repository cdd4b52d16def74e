#pragma once
// The engine as game code sees it: time, scenes, objects, the settings store, the log, the
// touch controls, the audio volume, the platform services and the two ad services.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
struct EngineParts;
struct ObjectSource;
class SceneLoader;

class Engine {
public:
    // Takes the services it runs on; see engine/engine_parts.h for how they are chosen.
    explicit Engine(std::unique_ptr<EngineParts> parts);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- time ---
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    float timeScale() const { return time_.timeScale; }
    void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

    // --- audio ---
    float volume() const { return volume_; }  // the global audio volume, 0 .. 1
    void setVolume(float v) { volume_ = v; }

    // --- scenes ---
    // Loads a scene by name at the end of the current frame, replacing the current one.
    void loadSceneAsync(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }

    // --- objects ---
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // A copy of a stored template by its name (assets/templates/NAME.json).
    GameObject* instantiateTemplate(const std::string& name);
    // A copy of an object of the scene (with its children) at a pose.
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation);
    // Marks the object and its children; they go at the end of the frame. Twice is harmless.
    void destroy(GameObject* object);
    void dontDestroyOnLoad(GameObject& object);
    GameObject* find(ObjectId id) const;  // null once destroyed
    GameObject* findByName(std::string_view name) const;
    // Every live object, in creation order.
    const std::vector<GameObject*>& objects() const { return live_; }
    template <class T>
    T* findObjectOfType(bool activeOnly = true) const {
        for (GameObject* o : live_) {
            if (activeOnly && !o->activeInHierarchy()) continue;
            if (auto* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }

    // --- services ---
    SettingsStore& settings();
    DebugLog& log() { return log_; }
    TouchControls& input();
    PlatformServices& services();
    MobileAds& mobileAds();
    VideoAds& videoAds();
    DebugDraw& debugDraw() { return debugDraw_; }
    bool gizmosEnabled() const { return gizmos_; }
    void setGizmosEnabled(bool on) { gizmos_ = on; }

    // --- the loop (driven by the runner or the window) ---
    // One frame of `realDt` seconds: physics steps, frame calls, sequences, destruction,
    // a pending scene load. Rendering is the front end's business afterwards. The real clock
    // takes all of `realDt`, game time at most kMaxFrameTime of it.
    void frame(float realDt);
    // Called after each physics step (the trace is written there).
    void setAfterPhysicsStep(std::function<void()> f) { afterPhysicsStep_ = std::move(f); }
    // Called after a scene has been loaded and its objects created.
    void addSceneLoadedListener(std::function<void(const std::string&)> f) { sceneLoaded_.push_back(std::move(f)); }
    // Loads a scene at once (start-up, tests).
    void loadSceneNow(const std::string& name);
    // Loads a scene from a file at once, under the name the file gives.
    void loadSceneFile(const std::string& path);
    // Where an object came from, for messages: "FILE: object 'NAME'" for one loaded from a scene
    // or template file, "scene 'SCENE': object 'NAME'" for one made by code.
    std::string describeObject(const GameObject& o) const;
    EngineParts& parts() { return *parts_; }
    template <class S>
    S* system() const {
        for (auto& s : systems_) if (auto* t = dynamic_cast<S*>(s.get())) return t;
        return nullptr;
    }
    void addSystem(std::unique_ptr<EngineSystem> s);

private:
    friend class Component;
    friend class GameObject;
    friend class Transform;
    friend class SceneLoader;

    static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // game time takes no more of a hitch

    std::string scenePath(const std::string& name) const;
    void rememberSource(ObjectId id, std::shared_ptr<const ObjectSource> source);
    const ObjectSource* sourceOf(ObjectId id) const;
    void compactRoutines();
    void registerObject(GameObject* o);
    void objectActivated(GameObject& o);
    void componentAdded(GameObject& o, Component& c);
    // Tell the systems of a change made by a call.
    void componentChanged(Component& c);
    void objectActiveChanged(GameObject& o);
    void objectReparented(GameObject& o);
    void runAwake(GameObject& o);
    void runPendingStarts();
    void refreshCallers();
    template <bool Frame>
    void callComponents();
    void fixedStep();
    void runRoutines();
    void destroyMarked();
    void unloadScene();
    void performSceneLoad(const std::string& path);
    // Runs `make` with a fresh loader while loading; on a failure takes back what it made.
    GameObject* buildWith(const std::function<GameObject*(SceneLoader&)>& make);
    void addRoutine(GameObject& owner, Routine r);

    struct RoutineSlot {
        ObjectId owner;
        Routine::Handle handle;
        double resumeAt;  // on the clock its wait counts in
        WaitKind kind;
    };

    std::unique_ptr<EngineParts> parts_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    Time time_;
    float volume_ = 1.0f;
    double physicsAccumulator_ = 0;
    std::string sceneName_;
    std::string pendingScene_;
    std::vector<std::unique_ptr<GameObject>> owned_;  // alive and destroyed-this-scene
    std::vector<GameObject*> live_;
    // The live objects, in their order, that have a frame call or a physics-step call to make.
    std::vector<GameObject*> frameCallers_, stepCallers_;
    bool callersDirty_ = true;
    std::uint64_t unloads_ = 0;  // a scene unloaded in the middle of a loop ends that loop
    std::unordered_map<ObjectId, GameObject*> byId_;  // lookups only, never iterated
    std::vector<std::pair<ObjectId, std::shared_ptr<const ObjectSource>>> sources_;
    int loadingDepth_ = 0;
    std::vector<GameObject*> toDestroy_;
    std::vector<std::pair<GameObject*, Component*>> pendingStart_;
    std::vector<GameObject*> awakeQueue_;
    std::vector<RoutineSlot> routines_;
    DebugLog log_;
    DebugDraw debugDraw_;
    bool gizmos_ = false;
    std::function<void()> afterPhysicsStep_;
    std::vector<std::function<void(const std::string&)>> sceneLoaded_;
};

inline Engine& Component::engine() const { return owner_->engine(); }

}  // namespace bc
