#pragma once
// Scene objects: name, tag, active state, parent, transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/geometry.h"
#include "platform/routine.h"

namespace bc {

class Engine;
class GameObject;
class DebugDraw;

using ObjectId = std::uint64_t;  // unique within the process, never reused

class Component {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const;

    // Starts a timed sequence owned by this component's object; its first step has already
    // run when this returns.
    void startRoutine(Routine routine);

    // Engine calls; each is optional. The default frame and physics-step calls do nothing and
    // say so, so that the loop stops making them.
    virtual void awake() {}                           // the object is created (or first activated)
    virtual void start() {}                           // before the first frame call
    virtual void onActivated() {}                     // the object became active in the hierarchy, after awake
    virtual void update() { callsUpdate_ = false; }   // every frame
    virtual void fixedUpdate() { callsFixedUpdate_ = false; }  // every physics step
    virtual void onCollisionEnter(GameObject& other) {}  // a new pair of touching bodies
    virtual void onTriggerEnter(GameObject& other) {}    // the body entered a trigger volume
    virtual void onDrawGizmos(DebugDraw& draw) {}     // the debug outline, when switched on

protected:
    // Tells the engine's systems that a field they follow was changed by a call.
    void changed();

private:
    friend class GameObject;
    friend class EngineLoop;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool referencesChecked_ = false;
    bool callsUpdate_ = true;
    bool callsFixedUpdate_ = true;
};

// Hears every write to the pose of the objects it follows (the physics system follows the
// objects its colliders hang from); `slot` is what it gave the object.
class PoseFollower {
public:
    virtual void poseWritten(std::uint32_t slot) = 0;

protected:
    ~PoseFollower() = default;
};

class Transform {
public:
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 eulerAngles() const { return toEuler(rotation()); }
    Vec3 localEulerAngles() const { return toEuler(localRot_); }
    void setEulerAngles(Vec3 e) { setRotation(fromEuler(e)); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(fromEuler(e)); }

    // Local axes in world space.
    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;

    void lookAt(Vec3 target, Vec3 worldUp = kUp);
    // Turns about `axis` through `point`: position and orientation both turn.
    void rotateAround(Vec3 point, Vec3 axis, float degrees);

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const;
    Mat4 localToWorld() const;

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Keeps the world pose unless `keepWorld` is false.
    void setParent(GameObject* parent, bool keepWorld = true);
    GameObject* find(std::string_view childName) const;

    // Rises whenever the pose of this object or of an ancestor is written, so that
    // physics can tell a teleport from its own motion.
    std::uint64_t version() const;

    // For an engine system: at most one follows an object.
    void setFollower(PoseFollower* follower, std::uint32_t slot) { follower_ = follower, followSlot_ = slot; }

private:
    friend class GameObject;
    friend class EngineLoop;
    void written();

    GameObject* self_ = nullptr;
    // The parent and the version first: walks up the parents read only these.
    GameObject* parent_ = nullptr;
    std::uint64_t version_ = 0;
    Vec3 localPos_{0, 0, 0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    std::vector<GameObject*> children_;
    PoseFollower* follower_ = nullptr;
    std::uint32_t followSlot_ = 0;
};

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    // Active in the hierarchy and the pose version together, for code that asks them of many
    // objects: one walk up the parents, or none when the parent's state is at hand.
    struct HierarchyState {
        bool active = true;
        std::uint64_t poseVersion = 0;
    };
    HierarchyState hierarchyState() const {
        HierarchyState s;
        for (const GameObject* o = this; o; o = o->transform_.parent_) s = o->under(s);
        return s;
    }
    HierarchyState under(HierarchyState parent) const {
        return {parent.active && active_, parent.poseVersion + transform_.version_};
    }

    // False once the object has been destroyed at the end of a frame.
    bool alive() const { return !destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        eachComponent<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls `f` with each component that is a T, in order, without making a list of them.
    template <class T, class F>
    void eachComponent(F&& f) const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) f(*t);
    }
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (GameObject* ch : transform_.children())
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class EngineLoop;
    friend class Transform;
    Component& attach(std::unique_ptr<Component> c);
    // `c` as a T, or null. Nothing derives from a final T: its own type is compared, far cheaper
    // than walking the class tree, and the objects' frame calls look up such components often.
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_final_v<T>) return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    }

    Engine* engine_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    bool markedForDestroy_ = false;
    bool persistent_ = false;  // survives scene loads
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace bc
