#include "engine/render/frame_view.h"

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <type_traits>
#include <typeinfo>

#include "engine/render/beacon.h"
#include "platform/physics.h"

namespace bc::render {

namespace {

Mat4 poseMatrix(Vec3 position, Quat rotation) {
    return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
}

Mat4 boxIn(const Mat4& frame, Vec3 center, Vec3 size) {
    return glm::scale(glm::translate(frame, center), size);
}

// The enabled tint on the object or the nearest of its parents that has one; `holders` are the
// objects holding a tint, sorted by address, so that an object's line of parents is looked up
// in them instead of searched component by component.
const MaterialTint* tintOf(const GameObject& o, const std::vector<const GameObject*>& holders) {
    if (holders.empty()) return nullptr;
    for (const GameObject* g = &o; g; g = g->transform().parent()) {
        if (!std::binary_search(holders.begin(), holders.end(), g, std::less<>{})) continue;
        for (const auto& c : g->components())
            if (typeid(*c) == typeid(MaterialTint) && c->enabled()) return static_cast<const MaterialTint*>(c.get());
    }
    return nullptr;
}

// Walks the objects holding one kind of component beside the list of all objects: both are in
// the same order, so an object holds one if and only if it is the next on the holders' list.
// Gives that first component, or null.
template <class T>
class HolderWalk {
public:
    explicit HolderWalk(const Engine& engine) : holders_(engine.objectsWith<T>()), firsts_(engine.firstOfEach<T>()) {}
    const T* next(const GameObject* o) {
        if (next_ == holders_.size() || holders_[next_] != o) return nullptr;
        // The objects and components lie all over the heap: asking for those a few holders on
        // while this one is read hides most of the waits for memory.
        if (const std::size_t ahead = next_ + kAhead; ahead < holders_.size()) {
            prefetch(holders_[ahead], sizeof(GameObject));
            prefetch(&firsts_[ahead], sizeof(T));
        }
        return &firsts_[next_++];
    }
    std::size_t size() const { return holders_.size(); }

private:
    static void prefetch(const void* at, std::size_t size) {
        for (std::size_t line = 0; line < size; line += 64) __builtin_prefetch(static_cast<const char*>(at) + line);
    }
    static constexpr std::size_t kAhead = 8;
    const std::vector<GameObject*>& holders_;
    Engine::FirstOfEach<T> firsts_;
    std::size_t next_ = 0;
};

bool hasMeshBelow(const GameObject& o) {
    for (const GameObject* ch : o.transform().children())
        if (ch->activeSelf() && (ch->getComponent<MeshRenderer>() || hasMeshBelow(*ch))) return true;
    return false;
}

// A gate glows as a translucent volume over its trigger box; one that brings no posts of its
// own gets a frame of two posts and a bar.
void addGate(const GameObject& o, const GateOutline& g, std::vector<DrawItem>& opaque, std::vector<DrawItem>& translucent) {
    const Mat4 frame = o.transform().localToWorld();
    Vec3 c = g.center, s = g.size;
    if (const auto* box = o.getComponent<BoxCollider>()) { c = box->center; s = box->size; }
    if (!hasMeshBelow(o)) {
        const float post = std::clamp(std::min(s.x, s.y) * 0.06f, 0.12f, 0.5f);
        for (float side : {-0.5f, 0.5f})
            opaque.push_back({"box", boxIn(frame, c + Vec3{side * s.x, 0, 0}, {post, s.y, post}), g.frameColor, g.frameEmission, false, o.id(), "", true});
        opaque.push_back({"box", boxIn(frame, c + Vec3{0, 0.5f * s.y, 0}, {s.x + post, post, post}), g.frameColor, g.frameEmission, false, o.id(), "", true});
    }
    translucent.push_back({"box", boxIn(frame, c, s), g.color, g.emission, true, o.id(), "", false});
}

// tintOf tells tints apart by their own type.
static_assert(std::is_final_v<MaterialTint>);

// How far into the haze a beacon stands clear: beyond, it is drawn nearer (beacon.h).
constexpr float kBeaconClearShare = 0.45f;

}  // namespace

Frustum::Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i) {
        planes[2 * i] = glm::row(vp, 3) + glm::row(vp, i);
        planes[2 * i + 1] = glm::row(vp, 3) - glm::row(vp, i);
    }
    for (glm::vec4& p : planes) {
        const float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
}

bool Frustum::seesSphere(Vec3 centre, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

bool Frustum::seesBox(Vec3 lo, Vec3 hi) const {
    for (const glm::vec4& p : planes) {
        // The box's corner furthest along the plane's normal.
        const Vec3 far{p.x > 0 ? hi.x : lo.x, p.y > 0 ? hi.y : lo.y, p.z > 0 ? hi.z : lo.z};
        if (glm::dot(Vec3(p), far) + p.w < 0) return false;
    }
    return true;
}

float boundingRadius(const Mat4& model) {
    return kMeshRadius * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

// Leaves out what the camera cannot see (outside the view, or beyond the fog, where it would
// be drawn in the fog's colour anyway) and draws the opaque rest near to far, so that the depth
// test saves the software renderer the shading of hidden pixels.
void cullAndSort(FrameView& f) {
    const Frustum view(f.camera.projection * f.camera.view);
    auto visible = [&](const DrawItem& item) {
        const Vec3 centre = Vec3(item.model[3]);
        const float radius = boundingRadius(item.model);
        if (glm::distance(centre, f.camera.position) - radius > f.fogEnd) return false;
        return view.seesSphere(centre, radius);
    };
    std::vector<std::pair<float, DrawItem>> opaque;
    std::vector<DrawItem> translucent;
    opaque.reserve(f.items.size());
    for (auto& item : f.items) {
        if (!visible(item)) continue;
        if (item.translucent) translucent.push_back(std::move(item));
        else opaque.emplace_back(glm::distance(Vec3(item.model[3]), f.camera.position), std::move(item));
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    f.items.clear();
    for (auto& [d, item] : opaque) f.items.push_back(std::move(item));
    for (auto& item : translucent) f.items.push_back(std::move(item));
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    const Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3{1, 1, -1});
    return flipZ * glm::inverse(poseMatrix(position, rotation));
}

CameraView activeCamera(const Engine& engine, float aspect) {
    CameraView v;
    for (GameObject* o : engine.objectsWith<Camera>()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        o->eachComponent<Camera>([&](const Camera& c) {
            if (c.enabled() && (!v.camera || c.depth > v.camera->depth)) v.camera = &c;
        });
    }
    float fov = 60, nearClip = 0.1f, farClip = 800;
    Quat rot = lookRotation(Vec3{0, -0.4f, 1});
    Vec3 pos{0, 8, -20};
    if (v.camera) {
        v.found = true;
        const Transform& t = v.camera->gameObject().transform();
        pos = t.position();
        rot = t.rotation();
        fov = v.camera->fieldOfView;
        nearClip = v.camera->nearClip;
        farClip = v.camera->farClip;
    }
    v.position = pos;
    v.farClip = farClip;
    v.view = viewMatrix(pos, rot);
    v.projection = glm::perspective(glm::radians(std::clamp(fov, 1.0f, 179.0f)), std::max(aspect, 0.01f),
                                    std::max(nearClip, 0.01f), std::max(farClip, nearClip + 1.0f));
    return v;
}

FrameView collectFrame(const Engine& engine, float aspect) {
    FrameView f = collectScene(engine, aspect);
    cullAndSort(f);
    return f;
}

FrameView collectScene(const Engine& engine, float aspect) {
    FrameView f;
    f.camera = activeCamera(engine, aspect);
    f.fogEnd = std::min(f.fogEnd, f.camera.farClip);
    f.fogStart = std::min(f.fogStart, f.fogEnd * 0.5f);
    // This runs over the whole city every frame: the engine's kept lists of holders tell which
    // objects to look at, so that the many with nothing to draw are not read at all.
    const auto& tinted = engine.objectsWith<MaterialTint>();
    std::vector<const GameObject*> tints(tinted.begin(), tinted.end());
    std::sort(tints.begin(), tints.end(), std::less<>{});
    HolderWalk<MeshRenderer> meshes(engine);
    HolderWalk<Light> lights(engine);
    HolderWalk<GateOutline> gates(engine);
    HolderWalk<Beacon> beacons(engine);
    f.items.reserve(meshes.size() + 4 * gates.size() + beacons.size());
    f.lights.reserve(lights.size());
    std::vector<DrawItem> translucent;
    translucent.reserve(gates.size() + beacons.size());
    bool sunFound = false;
    for (GameObject* o : engine.objects()) {
        // The first of each kind counts.
        const MeshRenderer* mr = meshes.next(o);
        const bool hasLight = lights.next(o);
        const GateOutline* gate = gates.next(o);
        const Beacon* beacon = beacons.next(o);
        if (!(mr || hasLight || gate || beacon)) continue;
        if (!o->alive() || !o->activeInHierarchy()) continue;
        float glow = 0;  // the brightest point light on the object makes its mesh glow
        if (hasLight) {
            o->eachComponent<Light>([&](const Light& l) {
                if (!l.enabled()) return;
                if (l.directional) {
                    if (sunFound) return;
                    sunFound = true;
                    f.sun.direction = o->transform().forward();
                    f.sun.color = l.color;
                    f.sun.intensity = l.intensity;
                    return;
                }
                glow = std::max(glow, std::clamp(l.intensity / 8.0f, 0.0f, 1.0f));
                if (l.intensity > 0) f.lights.push_back({o->transform().position(), l.color, l.intensity, l.range});
            });
        }
        if (gate && gate->enabled()) addGate(*o, *gate, f.items, translucent);
        if (beacon && beacon->enabled())
            translucent.push_back(beaconItem(*o, *beacon, f.camera.position, kBeaconClearShare * f.fogEnd));
        if (!mr || !mr->enabled()) continue;
        DrawItem item;
        item.mesh = mr->mesh;
        item.model = o->transform().localToWorld();
        item.object = o->id();
        item.castShadows = mr->castShadows;
        if (!mr->materials.empty()) {
            item.color = mr->materials[0].color;
            item.emission = mr->materials[0].emission;
            item.surface = mr->materials[0].surface;
        }
        item.emission = std::max(item.emission, glow);
        if (const MaterialTint* tint = tintOf(*o, tints)) {
            item.color = tint->color;
            item.emission = tint->emission;
        }
        item.translucent = item.color.a < 0.99f;
        (item.translucent ? translucent : f.items).push_back(std::move(item));
    }
    std::stable_sort(f.lights.begin(), f.lights.end(),
                     [](const PointLight& a, const PointLight& b) { return a.intensity > b.intensity; });
    f.items.insert(f.items.end(), std::make_move_iterator(translucent.begin()), std::make_move_iterator(translucent.end()));
    return f;
}

std::vector<TrailDraw> trailQuads(const Engine& engine) {
    std::vector<TrailDraw> out;
    for (GameObject* o : engine.objectsWith<TrailMesh>()) {
        if (!o->alive()) continue;  // marks stay on the road while what laid them is off it
        for (const TrailMesh* t : o->getComponents<TrailMesh>()) {
            if (!t->enabled()) continue;
            for (std::size_t i = 0; i < t->size(); ++i) {
                const TrailQuad& q = t->at(i);
                const float a = t->color.a * std::clamp(q.strength, 0.0f, 1.0f);
                if (a < 0.01f) continue;
                out.push_back({{q.corners[0], q.corners[1], q.corners[2], q.corners[3]}, {t->color.r, t->color.g, t->color.b, a}});
            }
        }
    }
    return out;
}

std::vector<WireShape> debugOutline(const Engine& engine) {
    std::vector<WireShape> out;
    for (const DebugShape& s : const_cast<Engine&>(engine).debugDraw().shapes) {
        if (s.kind == DebugShape::Box) out.push_back({WireShape::Box, boxIn(s.matrix, s.center, s.size), s.color});
        else out.push_back({WireShape::Sphere, boxIn(s.matrix, s.center, Vec3{2 * s.radius}), s.color});
    }
    const Color solid{0.2f, 1, 0.3f, 1}, trigger{1, 0.85f, 0.1f, 1};
    for (GameObject* o : engine.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        const Mat4 frame = o->transform().localToWorld();
        for (const Collider* c : o->getComponents<Collider>()) {
            if (!c->enabled()) continue;
            const Color col = c->isTrigger ? trigger : solid;
            if (auto* b = dynamic_cast<const BoxCollider*>(c)) out.push_back({WireShape::Box, boxIn(frame, b->center, b->size), col});
            else if (auto* s = dynamic_cast<const SphereCollider*>(c))
                out.push_back({WireShape::Sphere, boxIn(frame, s->center, Vec3{2 * s->radius}), col});
            else if (auto* k = dynamic_cast<const CapsuleCollider*>(c)) {
                Vec3 size{2 * k->radius};
                size[std::clamp(k->direction, 0, 2)] = std::max(k->height, 2 * k->radius);
                out.push_back({WireShape::Box, boxIn(frame, k->center, size), col});
            }
        }
    }
    return out;
}

}  // namespace bc::render
