/*
 * Drives the game from one frame() call to the next. A frame either makes the next part of a scene
 * load, waits for a system's background work, or runs in full: system hooks, pending starts, fixed
 * steps, updates, routines, destruction and lastly a requested scene change. Objects enter through
 * registerObject(), are woken by runAwake() or componentAdded(), and get start() from the
 * pendingStart_ queue before their first update. destroy() only marks; destroyMarked() takes
 * objects out of live_ and byId_ late in the frame, while owned_ keeps their memory until
 * unloadScene(), so pointers still queued elsewhere stay readable.
 */
#include "engine/core/engine_loop.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "engine/core/engine_parts.h"
#include "engine/core/scene_load.h"
#include "engine/core/system.h"
#include "engine/scene/scene_loader.h"
#include "platform/reflect.h"

namespace bc {

EngineLoop::EngineLoop(std::unique_ptr<EngineParts> parts) : parts_(std::move(parts)) {
    // Tests the member, since the argument has already been moved from by the time the body runs.
    if (!parts_) throw std::invalid_argument("Engine needs its parts");
    // Starting capacities, not limits; a list that outgrows its figure reallocates.
    live_.reserve(1024);
    toDestroy_.reserve(64);
    pendingStart_.reserve(256);
    routines_.reserve(64);
    frameCallers_.reserve(256);
    awakeQueue_.reserve(256);
    stepCallers_.reserve(256);
}

EngineLoop::~EngineLoop() {
    load_.reset();  // a read under way ends first
    // A slot's handle does not free its coroutine by itself, so each is destroyed by hand, while
    // the objects its locals may point to still exist.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    systems_.clear();
    // Components may look at their engine while they go; free objects before the services.
    live_.clear();
    // parts_ is the first member declared and so the last destroyed, which keeps the services up
    // while the objects go.
    owned_.clear();
}

// The constructor checks only parts_ itself, so a service must be set in it before its getter is
// called.
SettingsStore& EngineLoop::settings() { return *parts_->settings; }
TouchControls& EngineLoop::input() { return *parts_->input; }
PlatformServices& EngineLoop::services() { return *parts_->services; }
MobileAds& EngineLoop::mobileAds() { return *parts_->mobileAds; }
VideoAds& EngineLoop::videoAds() { return *parts_->videoAds; }

// Hooks run in the order the systems were added. A system added late is not told here of
// components that already exist.
void EngineLoop::addSystem(std::unique_ptr<EngineSystem> s) { systems_.push_back(std::move(s)); }

// ---- objects ----

GameObject& EngineLoop::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    owned_.push_back(std::move(obj));
    registerObject(&ref);
    // Parented after registering, because setParent() reports to the systems and find() should
    // know the object by then. The local pose is kept, not the world one.
    if (parent) ref.transform().setParent(parent, false);
    return ref;
}

void EngineLoop::registerObject(GameObject* o) {
    live_.push_back(o);
    // Only flagged: the caller lists are rebuilt when the next callComponents() begins, so a pass
    // now walking them is not disturbed.
    callersDirty_ = true;
    ++structureVersion_;
    byId_[o->id()] = o;
}

// An object marked by destroy() is still found until destroyMarked() drops its id; after that the
// answer is null.
GameObject* EngineLoop::find(ObjectId id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// A linear search. Among equal names the earliest in live_ wins, and inactive objects count too.
GameObject* EngineLoop::findByName(std::string_view name) const {
    for (GameObject* o : live_)
        if (o->name() == name) return o;
    return nullptr;
}

void EngineLoop::componentAdded(GameObject& o, Component& c) {
    callersDirty_ = true;
    ++structureVersion_;
    for (auto& s : systems_) s->componentAdded(*this, c);
    if (loadingDepth_ > 0) return;  // the loader wakes everything once the fields are read
    // On an inactive object the component is neither woken nor queued; runAwake() does both when
    // the object comes on. References are not checked here, as the caller can fill the fields only
    // after attach() returns; runPendingStarts() checks them.
    if (o.activeInHierarchy()) {
        if (!c.awoken_) { c.awoken_ = true; c.awake(); }
        pendingStart_.emplace_back(&o, &c);
    }
}

void EngineLoop::componentChanged(Component& c) {
    for (auto& s : systems_) s->componentChanged(*this, c);
}

void EngineLoop::objectActiveChanged(GameObject& o) {
    for (auto& s : systems_) s->activeChanged(*this, o);
}

void EngineLoop::objectReparented(GameObject& o) {
    for (auto& s : systems_) s->reparented(*this, o);
}

// Wakes a tree, parents before children. An inactive object ends the walk for its whole branch,
// which is woken when it is switched on.
void EngineLoop::runAwake(GameObject& o) {
    if (!o.activeInHierarchy() || o.destroyed_) return;
    // By index, since awake() may attach components and reallocate the list. Those were woken by
    // componentAdded() and are skipped through awoken_.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->awoken_) continue;
        checkReferences(o, *c);
        c->awoken_ = true;
        c->awake();
        pendingStart_.emplace_back(&o, c);
    }
    // The children as they are now, since an awake call may move them; one list serves the
    // whole walk, each call working on its own end of it.
    const std::size_t base = awakeQueue_.size();
    // With 5 entries already queued and three children, base is 5 and end is 8: this call walks 5
    // to 7, while nested calls append from 8 and cut back to 8 when done.
    awakeQueue_.insert(awakeQueue_.end(), o.transform_.children_.begin(), o.transform_.children_.end());
    const std::size_t end = awakeQueue_.size();
    // Indexed afresh each time, because a nested insert may move the queue's storage.
    for (std::size_t i = base; i < end; ++i) runAwake(*awakeQueue_[i]);
    awakeQueue_.resize(base);
}

void EngineLoop::objectActivated(GameObject& o) {
    // During a load the fields may not be read yet, so waking is left to whoever started the load.
    if (loadingDepth_ > 0) return;
    runAwake(o);
    tellActivated(o);
}

// Each object that came on with `o`, parents first; a call may switch objects on or off.
void EngineLoop::tellActivated(GameObject& o) {
    if (!o.activeInHierarchy() || o.destroyed_) return;
    // Activity is tested again before each component, since an earlier onActivated() may have
    // switched the object off.
    for (std::size_t i = 0; i < o.components_.size(); ++i)
        if (Component* c = o.components_[i].get(); c->enabled_ && o.activeInHierarchy()) c->onActivated();
    // A copy, as a call may reparent children and change the list being walked.
    const std::vector<GameObject*> children(o.transform_.children_.begin(), o.transform_.children_.end());
    for (GameObject* child : children) tellActivated(*child);
}

// Null and repeated calls are ignored. The object still gets its update calls this frame, but a
// start() not yet made is dropped; its children are collected in destroyMarked().
void EngineLoop::destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->markedForDestroy_) return;
    object->markedForDestroy_ = true;
    toDestroy_.push_back(object);
}

void EngineLoop::dontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->transform_.parent_) root = root->transform_.parent_;
    // unloadScene() looks only at the root's flag, so the whole tree around the object survives,
    // not just the object.
    root->persistent_ = true;
}

GameObject* EngineLoop::buildWith(const std::function<GameObject*(SceneLoader&)>& make) {
    SceneLoader loader(*this);
    // A count, not a flag, so that a build nested in another does not switch waking back on too
    // early.
    ++loadingDepth_;
    GameObject* o = nullptr;
    try {
        o = make(loader);
    } catch (...) {
        // Must fall on this path too, or componentAdded() and objectActivated() would stop waking
        // anything from here on.
        --loadingDepth_;
        // Nothing half-built stays: a template whose child is bad leaves no parent behind.
        for (GameObject* made : loader.created()) destroy(made);
        throw;
    }
    --loadingDepth_;
    return o;
}

GameObject* EngineLoop::instantiateTemplate(const std::string& name) {
    GameObject* o = buildWith([&](SceneLoader& loader) { return loader.loadTemplate(name); });
    // Outside buildWith(), so the load count is back down and components attached by an awake()
    // are woken at once.
    runAwake(*o);
    return o;
}

GameObject* EngineLoop::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    GameObject* o = buildWith([&](SceneLoader& loader) { return loader.copyObject(original); });
    o->transform().setPositionAndRotation(position, rotation);
    // Pose first, so awake() sees the final place. If the copy was inactive, setActive() can wake
    // it and the runAwake() below skips what is awake; if it was active, setActive() does nothing
    // and runAwake() does the work.
    o->setActive(true);
    runAwake(*o);
    return o;
}

// ---- scenes ----

std::string EngineLoop::scenePath(const std::string& name) const {
    std::string slug;
    // "Old Town" becomes "old-town". The cast matters because tolower() is undefined for negative
    // char values.
    for (char ch : name) slug += ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return parts_->assetDir + "/scenes/" + slug + ".json";
}

// Only noted here; frame() takes it up at its end. A second request before then replaces the
// first.
void EngineLoop::loadSceneAsync(const std::string& name) { pendingScene_ = name; }

void EngineLoop::unloadScene() {
    // Makes a callComponents() pass under way stop before it touches objects freed below.
    ++unloads_;
    callersDirty_ = true;
    ++structureVersion_;
    // The systems hear of it while the objects still exist.
    for (auto& s : systems_) s->sceneUnloading(*this);
    std::vector<GameObject*> kept;
    for (GameObject* o : live_) {
        GameObject* root = o;
        while (root->transform_.parent_) root = root->transform_.parent_;
        if (root->persistent_) { kept.push_back(o); continue; }
        o->destroyed_ = true;
        byId_.erase(o->id());
    }
    // Sequences end with their objects.
    for (auto& r : routines_) {
        // Relies on the ids erased above: a routine whose owner is no longer found is ended.
        if (r.handle && !find(r.owner)) { r.handle.destroy(); r.handle = {}; }
    }
    compactRoutines();
    live_ = std::move(kept);
    toDestroy_.clear();
    // Has to come before owned_ is trimmed, since the test reads the object.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](auto& p) { return p.first->destroyed_; }),
                        pendingStart_.end());
    // Here the memory goes, also that of objects destroyed earlier in the scene.
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [](auto& o) { return o->destroyed_; }), owned_.end());
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [this](auto& s) { return !find(s.first); }),
                   sources_.end());
}

void EngineLoop::rememberSource(ObjectId id, std::shared_ptr<const ObjectSource> source) {
    sources_.emplace_back(id, std::move(source));
}

const ObjectSource* EngineLoop::sourceOf(ObjectId id) const {
    for (auto& s : sources_)
        if (s.first == id) return s.second.get();
    return nullptr;
}

std::optional<std::string> EngineLoop::missingOnFirstCheck(Component& c, const ComponentType& type) {
    if (c.referencesChecked_) return std::nullopt;
    c.referencesChecked_ = true;
    return missingReference(type, c);
}

void EngineLoop::checkReferences(GameObject& o, Component& c) {
    if (c.referencesChecked_) return;
    const ComponentType* type = ComponentRegistry::instance().typeOf(c);
    // A type that is not registered has no description to check against.
    if (!type) return;
    if (auto missing = missingOnFirstCheck(c, *type)) {
        // An object made in code before any scene has neither a file nor a scene to name.
        const std::string where = sceneName_.empty() && !sourceOf(o.id()) ? "object '" + o.name() + "'" : describeObject(o);
        throw SceneError(where + ": component '" + type->name + "': " + *missing);
    }
}

// The object's own source file is named if known, otherwise the scene, as in "scene 'Town': object
// 'Lamp'".
std::string EngineLoop::describeObject(const GameObject& o) const {
    const ObjectSource* src = sourceOf(o.id());
    const std::string where = src && !src->file.empty() ? src->file : "scene '" + sceneName_ + "'";
    return where + ": object '" + o.name() + "'";
}

// ---- the loop ----

void EngineLoop::runPendingStarts() {
    // Start may add components or objects; those wait for the next pass.
    const std::size_t n = pendingStart_.size();
    // Compacts in place: kept never passes i, so only entries already read are overwritten. With 4
    // entries of which one must wait, and one added during the pass, the waiting one lands at 0,
    // the new one at 1, and the size becomes 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Copies of the pointers, as start() may grow the queue and move its storage.
        auto [o, c] = pendingStart_[i];
        if (o->destroyed_ || o->markedForDestroy_) continue;
        if (!c->enabled_ || !o->activeInHierarchy()) { pendingStart_[kept++] = pendingStart_[i]; continue; }
        if (!c->started_) {
            checkReferences(*o, *c);
            c->started_ = true;
            c->start();
        }
    }
    // Entries appended during the pass move down behind the kept ones.
    for (std::size_t i = n; i < pendingStart_.size(); ++i) pendingStart_[kept++] = pendingStart_[i];
    pendingStart_.resize(kept);
}

// An object is listed once however many callers it has. Disabled and inactive ones are listed too,
// since activity is tested at call time and switching it needs no rebuild.
void EngineLoop::refreshCallers() {
    frameCallers_.clear();
    stepCallers_.clear();
    for (GameObject* o : live_) {
        bool frame = false, step = false;
        for (auto& c : o->components_) {
            frame = frame || c->callsUpdate_;
            step = step || c->callsFixedUpdate_;
        }
        if (frame) frameCallers_.push_back(o);
        if (step) stepCallers_.push_back(o);
    }
    callersDirty_ = false;
}

// The frame calls (or the physics-step calls) in object order. Objects and components added
// during the pass wait for the next one, as they have not started.
template <bool Frame>
void EngineLoop::callComponents() {
    if (callersDirty_) refreshCallers();
    const std::vector<GameObject*>& callers = Frame ? frameCallers_ : stepCallers_;
    const std::uint64_t unloads = unloads_;
    const std::size_t n = callers.size();
    for (std::size_t i = 0; i < n && unloads == unloads_; ++i) {
        GameObject* o = callers[i];
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        // Counted before the calls, so components attached by an update wait for the next pass.
        const std::size_t m = o->components_.size();
        for (std::size_t j = 0; j < m && unloads == unloads_; ++j) {
            Component* c = o->components_[j].get();
            if (!c->enabled_ || !c->started_) continue;
            if constexpr (Frame) {
                if (!c->callsUpdate_) continue;
                c->update();
                // A component may clear its flag during the call; the next pass then rebuilds the
                // lists.
                callersDirty_ = callersDirty_ || !c->callsUpdate_;
            } else {
                if (!c->callsFixedUpdate_) continue;
                c->fixedUpdate();
                callersDirty_ = callersDirty_ || !c->callsFixedUpdate_;
            }
        }
    }
}

void EngineLoop::fixedStep() {
    time_.inFixedStep = true;
    // fixedUpdate() reads the step as its deltaTime; frame() puts the frame's own value back after
    // the last step.
    time_.deltaTime = time_.fixedDeltaTime;
    callComponents<false>();
    for (auto& s : systems_) s->physicsStep(*this, time_.fixedDeltaTime);
    ++time_.fixedStepCount;
    time_.inFixedStep = false;
    if (afterPhysicsStep_) afterPhysicsStep_();
}

std::optional<float> EngineLoop::backgroundWork() {
    if (load_) return load_->progress();
    std::optional<float> least;
    for (auto& s : systems_)
        if (const auto w = s->backgroundWork()) least = least ? std::min(*least, *w) : *w;
    // The slowest decides: 0.8 and 0.3 give 0.3.
    return least;
}

void EngineLoop::frame(float realDt) {
    if (load_) {
        // The scene's next part; the frame after the last one is the scene's first.
        std::unique_ptr<SceneLoad> load = std::move(load_);
        // load_ is empty while the step runs, so if it is set afterwards, something in this step
        // began another load. If the step throws, the failed load is dropped.
        if (stepLoad(*load, kLoadStepBudget)) return;
        // A scene asked for while this one woke comes after it.
        if (load_) {
            while (!stepLoad(*load, SIZE_MAX)) {
            }
        } else {
            load_ = std::move(load);
        }
        return;
    }
    if (backgroundWork()) return;
    // Real-time waits and the ad services live on the wall clock, so a hitch counts in full
    // there; game time takes at most kMaxFrameTime of it, so physics never has to catch up.
    const float real = std::max(realDt, 0.0f);
    // A hitch of 2 s adds 2 to the real clock but a third of a second, times timeScale, to game
    // time.
    const float dt = std::min(real, kMaxFrameTime);
    const float scale = time_.timeScale;
    time_.unscaledDeltaTime = real;
    time_.realtimeSinceStartup += real;
    const float scaledDt = dt * scale;
    time_.time += scaledDt;
    time_.timeSinceLevelLoad += scaledDt;
    ++time_.frameCount;

    for (auto& s : systems_) s->beforeFrame(*this);
    runPendingStarts();

    physicsAccumulator_ += scaledDt;
    const double step = time_.fixedDeltaTime;
    // With a step of 0.02, an empty accumulator and 0.05 of scaled time, two steps run and 0.01
    // carries over. The step must be above zero or the loop cannot end; at timeScale 0 no time is
    // added.
    while (physicsAccumulator_ >= step) {
        physicsAccumulator_ -= step;
        fixedStep();
    }
    time_.deltaTime = scaledDt;

    // Again, so that what the fixed steps created is started before its first update.
    runPendingStarts();
    callComponents<true>();
    for (auto& s : systems_) s->afterUpdate(*this);
    if (gizmos_) {
        debugDraw_.shapes.clear();
        for (GameObject* o : live_)
            if (!o->destroyed_ && o->activeInHierarchy())
                for (auto& c : o->components_) c->onDrawGizmos(debugDraw_);
    }
    runRoutines();
    // After the routines, so objects they destroy go this same frame.
    destroyMarked();
    if (!pendingScene_.empty()) {
        const std::string name = std::move(pendingScene_);
        // A moved-from string need not be empty. Clearing before the load also lets a request made
        // during it stand for the next frame.
        pendingScene_.clear();
        loadSceneNow(name);
    }
}

void EngineLoop::addRoutine(GameObject& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    auto& p = h.promise();
    if (h.done()) {  // finished inside its first step, or failed there: the starter hears of it
        // Copied out first, as the promise dies with the coroutine.
        auto err = p.error;
        h.destroy();
        if (err) std::rethrow_exception(err);
        return;
    }
    const double now = p.waitKind == WaitKind::Real ? time_.realtimeSinceStartup : time_.time;
    routines_.push_back({owner.id(), h, now + p.waitSeconds, p.waitKind});
}

void EngineLoop::runRoutines() {
    // Sequences started during the pass wait for the next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copy: resuming may start new sequences and grow the list.
        RoutineSlot slot = routines_[i];
        if (!slot.handle) continue;
        const double now = slot.kind == WaitKind::Real ? time_.realtimeSinceStartup : time_.time;
        if (now < slot.resumeAt) continue;
        GameObject* owner = find(slot.owner);
        if (!owner || owner->destroyed_) {
            slot.handle.destroy();
            routines_[i].handle = {};
            continue;
        }
        slot.handle.resume();
        auto& p = slot.handle.promise();
        if (slot.handle.done()) {
            auto err = p.error;
            slot.handle.destroy();
            routines_[i].handle = {};
            // The slot is emptied before this, so the failed sequence is not resumed again; those
            // behind it wait for the next frame.
            if (err) std::rethrow_exception(err);
            continue;
        }
        // The wait counts from now, not from when it was due: due at 10.5 but resumed at 10.52, a
        // wait of 0.5 ends at 11.02.
        const double base = p.waitKind == WaitKind::Real ? time_.realtimeSinceStartup : time_.time;
        routines_[i].resumeAt = base + p.waitSeconds;
        routines_[i].kind = p.waitKind;
    }
    compactRoutines();
}

void EngineLoop::compactRoutines() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.handle; }),
                    routines_.end());
}

void EngineLoop::destroyMarked() {
    if (toDestroy_.empty()) return;
    // Children go with their parents; collect the whole trees first.
    std::size_t i = 0;
    // The list grows as it is walked, so grandchildren are reached too; the mark keeps an object
    // from being added twice.
    while (i < toDestroy_.size()) {
        GameObject* o = toDestroy_[i++];
        for (GameObject* ch : o->transform_.children_)
            if (!ch->markedForDestroy_ && !ch->destroyed_) {
                ch->markedForDestroy_ = true;
                toDestroy_.push_back(ch);
            }
    }
    for (GameObject* o : toDestroy_) {
        // Called before destroyed_ is set and while the links to parent and children still stand.
        for (auto& s : systems_) s->objectDestroyed(*this, *o);
        o->destroyed_ = true;
        byId_.erase(o->id());
    }
    for (auto& r : routines_)
        if (r.handle && !find(r.owner)) { r.handle.destroy(); r.handle = {}; }
    compactRoutines();
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](GameObject* o) { return o->destroyed_; }), live_.end());
    callersDirty_ = true;
    ++structureVersion_;
    // Detach destroyed roots from live parents so the hierarchy only holds the living.
    for (GameObject* o : toDestroy_) {
        GameObject* p = o->transform_.parent_;
        if (p && !p->destroyed_) {
            auto& sib = p->transform_.children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        }
    }
    toDestroy_.clear();
}

}  // namespace bc
