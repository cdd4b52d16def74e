/*
 * Keeps the pose, parent links and activity of game objects and reports changes to the engine. A
 * transform stores only its local pose; world values are worked out on demand by walking up the
 * parents, and world setters convert back to local ones. Pose writes pass through written(), which
 * lets others notice them. Activation and attaching end in engine calls that may run component
 * code before they return.
 */
#include "platform/object.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"

namespace bc {
namespace {
// Ids start at 1 and are shared by all engines in the process; being atomic, the counter gives
// distinct ids across threads.
std::atomic<ObjectId> nextObjectId{1};
}

// ---- Component ----

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    changed();
}

void Component::changed() {
    // A component not yet attached has no engine to tell.
    if (owner_) owner_->engine().componentChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && owner_->alive(); }

// Needs an owner, so it may not be called before attach().
void Component::startRoutine(Routine routine) { owner_->engine().addRoutine(*owner_, std::move(routine)); }

// ---- Transform ----

void Transform::written() {
    ++version_;
    if (follower_) follower_->poseWritten(followSlot_);
}

void Transform::setLocalPosition(Vec3 p) { localPos_ = p; written(); }
// Normalised so that rounding does not build up over repeated products.
void Transform::setLocalRotation(Quat q) { localRot_ = glm::normalize(q); written(); }
void Transform::setLocalScale(Vec3 s) { localScale_ = s; written(); }

// A write to an ancestor shows as well: own 3 and parent 5 give 8, then 9 once the parent moves.
std::uint64_t Transform::version() const {
    std::uint64_t v = version_;
    for (GameObject* p = parent_; p; p = p->transform_.parent_) v += p->transform_.version_;
    return v;
}

Quat Transform::rotation() const {
    Quat q = localRot_;
    for (GameObject* p = parent_; p; p = p->transform_.parent_) q = p->transform_.localRot_ * q;
    return q;
}

Vec3 Transform::position() const {
    if (!parent_) return localPos_;
    return parent_->transform_.transformPoint(localPos_);
}

void Transform::setPosition(Vec3 p) {
    // Inverts the parent's matrix, so no ancestor may have a zero scale.
    setLocalPosition(parent_ ? parent_->transform_.inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
    // Under a parent turned 90 degrees about up, asking for 120 about the same axis stores 30.
    setLocalRotation(parent_ ? glm::inverse(parent_->transform_.rotation()) * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::forward() const { return rotation() * kForward; }
Vec3 Transform::up() const { return rotation() * kUp; }
Vec3 Transform::right() const { return rotation() * kRight; }

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 d = target - position();
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, worldUp));
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat q = angleAxis(degrees, axis);
    const Vec3 p = position();
    setPosition(point + q * (p - point));
    // setPosition() left the rotation alone, so this still turns the old one.
    setRotation(q * rotation());
}

Mat4 Transform::localToWorld() const {
    // Scale acts first, then rotation, then translation.
    Mat4 m = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1.0f), localScale_);
    return parent_ ? parent_->transform_.localToWorld() * m : m;
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(localToWorld() * glm::vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(Vec3 world) const { return Vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f)); }
Vec3 Transform::transformDirection(Vec3 local) const { return rotation() * local; }

// The new parent must not be the object itself or one below it, or the walks up the parents would
// never end.
void Transform::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Read before the links change. keepWorld restores position and rotation, not scale.
    const Vec3 wp = position();
    const Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->transform_.children_;
        sib.erase(std::remove(sib.begin(), sib.end(), self_), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->transform_.children_.push_back(self_);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    // Needed even when the local pose is untouched, since the new parent changes the world pose.
    written();
    self_->engine_->objectReparented(*self_);
}

GameObject* Transform::find(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name() == childName) return c;
    return nullptr;
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), id_(nextObjectId++), name_(std::move(name)) {
    transform_.self_ = this;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->transform_.parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (destroyed_ || on == active_) return;
    const bool was = activeInHierarchy();
    active_ = on;
    // Under an inactive parent the flag changes silently, as the effective state stays the same.
    if (was != activeInHierarchy()) engine_->objectActiveChanged(*this);
    if (!was && activeInHierarchy()) engine_->objectActivated(*this);
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
    // Set first, because componentAdded() may call awake() at once.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_->componentAdded(*this, ref);
    return ref;
}

}  // namespace bc
