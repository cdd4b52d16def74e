#pragma once
// The engine's loop: it owns the objects, the systems and the services, and runs the frame.
// Components see it only as the Engine of platform/engine.h; the front ends, the benchmarks and
// the tests drive it through this header.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"

namespace bc {

struct EngineParts;
struct ObjectSource;
class SceneLoader;
struct ComponentType;

class EngineLoop final : public Engine {
public:
    // Takes the services it runs on; see engine/core/engine_parts.h for how they are chosen.
    explicit EngineLoop(std::unique_ptr<EngineParts> parts);
    ~EngineLoop() override;

    // Every Engine is this loop; engine code reaches the loop's own calls through this.
    static EngineLoop& of(Engine& e) { return static_cast<EngineLoop&>(e); }

    // --- the component's view ---
    float volume() const override { return volume_; }
    void setVolume(float v) override { volume_ = v; }
    void loadSceneAsync(const std::string& name) override;
    const std::string& sceneName() const override { return sceneName_; }
    // Asked for, or being made.
    bool sceneLoadPending() const override { return !pendingScene_.empty() || load_ != nullptr; }
    GameObject& createObject(std::string name, GameObject* parent = nullptr) override;
    GameObject* instantiateTemplate(const std::string& name) override;
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation) override;
    void destroy(GameObject* object) override;
    void dontDestroyOnLoad(GameObject& object) override;
    GameObject* find(ObjectId id) const override;
    GameObject* findByName(std::string_view name) const override;
    const std::vector<GameObject*>& objects() const override { return live_; }
    std::uint64_t structureVersion() const override { return structureVersion_; }
    std::string describeObject(const GameObject& o) const override;
    SettingsStore& settings() override;
    DebugLog& log() override { return log_; }
    TouchControls& input() override;
    PlatformServices& services() override;
    MobileAds& mobileAds() override;
    VideoAds& videoAds() override;
    DebugDraw& debugDraw() override { return debugDraw_; }
    bool gizmosEnabled() const override { return gizmos_; }

    // --- the loop (driven by the front end or the test) ---
    void setGizmosEnabled(bool on) { gizmos_ = on; }
    // One frame of `realDt` seconds: physics steps, frame calls, sequences, destruction,
    // a pending scene load. Rendering is the front end's business afterwards. The real clock
    // takes all of `realDt`, game time at most kMaxFrameTime of it. While a system's work for
    // the scene runs on another thread, a frame does nothing and no clock moves, and while a
    // scene loads in the background a frame makes its next part and nothing else: the scene
    // starts once it is ready, as it would had the work been done at once.
    void frame(float realDt);
    // How far the systems' work on other threads has come (the least of them), or a scene load
    // made in the background, 0 to 1; nothing when there is none. Takes the results of a
    // system's work that has ended.
    std::optional<float> backgroundWork();
    // With this on, a scene load reads and parses its files (the scene's and its templates) on
    // another thread, and the frames after it make the scene's objects, read their fields and
    // wake them a part at a time; such a frame does nothing else and no clock moves, so that the
    // scene starts as it would had it been loaded at once. Else every load happens at once.
    void setLoadScenesInBackground(bool on) { loadInBackground_ = on; }
    // Runs on the thread that reads a scene's files, before it reads them (a test slows it).
    void setScenePrepareHook(std::function<void()> hook) { prepareHook_ = std::move(hook); }
    // Called after each physics step (the trace is written there).
    void setAfterPhysicsStep(std::function<void()> f) { afterPhysicsStep_ = std::move(f); }
    // Called after a scene has been loaded and its objects created.
    void addSceneLoadedListener(std::function<void(const std::string&)> f) { sceneLoaded_.push_back(std::move(f)); }
    // Loads a scene at once (start-up, tests), or in the background when asked for; a load
    // already under way is finished first.
    void loadSceneNow(const std::string& name);
    // Loads a scene from a file, under the name the file gives, as loadSceneNow does.
    void loadSceneFile(const std::string& path);
    EngineParts& parts() { return *parts_; }
    void addSystem(std::unique_ptr<EngineSystem> s);

private:
    friend class SceneLoader;

    static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // game time takes no more of a hitch

    const std::vector<std::unique_ptr<EngineSystem>>& systems() const override { return systems_; }
    void addRoutine(GameObject& owner, Routine r) override;
    void objectActivated(GameObject& o) override;
    void componentAdded(GameObject& o, Component& c) override;
    void componentChanged(Component& c) override;
    void objectActiveChanged(GameObject& o) override;
    void objectReparented(GameObject& o) override;

    std::string scenePath(const std::string& name) const;
    void rememberSource(ObjectId id, std::shared_ptr<const ObjectSource> source);
    const ObjectSource* sourceOf(ObjectId id) const;
    void compactRoutines();
    void registerObject(GameObject* o);
    void runAwake(GameObject& o);
    void tellActivated(GameObject& o);
    void runPendingStarts();
    // Once per component, before its first use: the first of its required references that is
    // empty, as "field 'F' ...", or nothing when all are set or they were checked before.
    std::optional<std::string> missingOnFirstCheck(Component& c, const ComponentType& type);
    // The same check for a component made in code, as a SceneError naming object and field.
    void checkReferences(GameObject& o, Component& c);
    void refreshCallers();
    template <bool Frame>
    void callComponents();
    void fixedStep();
    void runRoutines();
    void destroyMarked();
    // A scene on its way: its files read, its objects made, fields read, woken (scene_loading.cpp).
    struct SceneLoad;
    // Objects made or woken, or fields read, in one frame of a load in the background.
    static constexpr std::size_t kLoadStepBudget = 300;
    void unloadScene();
    void loadScene(const std::string& path);
    // The next part of `load`, at most `budget` of it; true once the scene stands. A failure
    // takes back what the load made.
    bool stepLoad(SceneLoad& load, std::size_t budget);
    // Runs `make` with a fresh loader while loading; on a failure takes back what it made.
    GameObject* buildWith(const std::function<GameObject*(SceneLoader&)>& make);

    struct RoutineSlot {
        ObjectId owner;
        Routine::Handle handle;
        double resumeAt;  // on the clock its wait counts in
        WaitKind kind;
    };

    std::unique_ptr<EngineParts> parts_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    float volume_ = 1.0f;
    double physicsAccumulator_ = 0;
    std::string sceneName_;
    std::string pendingScene_;
    std::vector<std::unique_ptr<GameObject>> owned_;  // alive and destroyed-this-scene
    std::vector<GameObject*> live_;
    // The live objects, in their order, that have a frame call or a physics-step call to make.
    std::vector<GameObject*> frameCallers_, stepCallers_;
    bool callersDirty_ = true;
    std::uint64_t structureVersion_ = 0;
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
    bool loadInBackground_ = false;
    std::function<void()> prepareHook_;
    std::unique_ptr<SceneLoad> load_;
};

}  // namespace bc
