/*
 * Turns the scene into flat map data: footprints in world metres, and markers and route lines in
 * screen pixels. mapFrame fixes the centre, scale and turn for one map, and mapMarks and
 * mapRouteLines put their world points through that frame's toScreen, so the frame must be made
 * first. Footprints stay in world coordinates and do not depend on a frame. The map and the
 * pointer take the view's direction from the same helper, so both turn alike with the camera.
 */
#include "engine/render/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh/mesh_library.h"
#include "engine/render/frame_view.h"
#include "platform/physics.h"

namespace bc::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Depth first: the object's own renderer wins, then the first one found going down each child in
// turn.
const MeshRenderer* meshOnOrBelow(const GameObject& o) {
    if (const auto* mr = o.getComponent<MeshRenderer>()) return mr;
    for (const GameObject* ch : o.transform().children())
        if (const MeshRenderer* mr = meshOnOrBelow(*ch)) return mr;
    return nullptr;
}

// How the object shows on the map: its map colour, else its mesh's main colour; none without either.
std::optional<Color> mapColorOf(const GameObject& o) {
    // A disabled map colour counts as absent, and the mesh's colour is used instead.
    if (const auto* mc = o.getComponent<MapColor>(); mc && mc->enabled()) return mc->color;
    const MeshRenderer* mr = meshOnOrBelow(o);
    // The search has stopped at the first mesh, so one without materials gives no colour even if
    // another mesh further down has some.
    if (!mr || mr->materials.empty()) return std::nullopt;
    return mr->materials[0].color;
}

// The local bounds of a collider: its box, or its mesh's extent.
bool localBounds(const Collider& c, Vec3& lo, Vec3& hi) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        lo = box->center - 0.5f * box->size;
        hi = box->center + 0.5f * box->size;
        return true;
    }
    if (const auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
        const Mesh* mesh = MeshLibrary::instance().find(mc->mesh);
        // An empty mesh has no first point to start the bounds from.
        if (!mesh || mesh->positions.empty()) return false;
        lo = hi = mesh->positions.front();
        for (const Vec3& p : mesh->positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return true;
    }
    return false;
}

void collect(const GameObject& o, std::vector<MapArea>& out) {
    // A dead object takes its whole subtree off the map.
    if (!o.alive()) return;
    std::optional<Color> look;
    bool looked = false;
    for (const Collider* c : o.getComponents<Collider>()) {
        Vec3 lo, hi;
        if (c->isTrigger || !localBounds(*c, lo, hi)) continue;
        // The colour is looked up once per object, and only when a solid collider needs it;
        // `looked` also remembers that there was none.
        if (!looked) {
            look = mapColorOf(o);
            looked = true;
        }
        if (!look) continue;
        const Mat4 m = o.transform().localToWorld();
        MapArea a;
        a.color = *look;
        // The corners go round the bottom face in order, so that they form an outline and not a
        // crossed shape.
        const Vec3 local[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
        for (int i = 0; i < 4; ++i) {
            const Vec3 w = Vec3(m * glm::vec4(local[i], 1));
            a.corners[i] = {w.x, w.z};
        }
        // All eight corners are tried, since on a tilted object any of them may be the highest.
        a.top = -1e9f;
        for (float y : {lo.y, hi.y})
            for (float x : {lo.x, hi.x})
                for (float z : {lo.z, hi.z}) a.top = std::max(a.top, (m * glm::vec4(x, y, z, 1)).y);
        out.push_back(a);
    }
    for (const GameObject* ch : o.transform().children()) collect(*ch, out);
}

// Compass bearing of a direction on the ground, radians clockwise from +z; 0 when it is
// (nearly) vertical.
float bearing(Vec3 d) {
    if (d.x * d.x + d.z * d.z < 1e-8f) return 0;
    // With x before z, +z gives 0 and +x gives a quarter turn, which is clockwise seen from above.
    return std::atan2(d.x, d.z);
}

// The bearing the drawn camera looks along; north without a camera.
float viewBearing(const Engine& engine) {
    const CameraView cam = activeCamera(engine, 1.0f);
    return cam.camera ? bearing(cam.camera->gameObject().transform().forward()) : 0.0f;
}

// The part of the segment a -> b inside `r` as the fractions [t0, t1] of its length (Liang and
// Barsky's clipping); false when none of it is inside.
bool clipToRect(glm::vec2 a, glm::vec2 b, const ui::Rect& r, float& t0, float& t1) {
    t0 = 0;
    t1 = 1;
    // Each edge sets the condition p * t <= q. A negative p means the segment is entering across
    // that edge and raises t0; a positive one means it is leaving and lowers t1. For x from 0 to
    // 100, a segment from x = -50 to 150 at a height inside gets t0 = -50 / -200 = 0.25 and t1 =
    // 150 / 200 = 0.75.
    const glm::vec2 d = b - a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x - r.x, r.x + r.w - a.x, a.y - r.y, r.y + r.h - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;  // parallel to this edge and outside it
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

std::vector<MapArea> mapAreas(const GameObject& world) {
    std::vector<MapArea> out;
    collect(world, out);
    // The stable sort keeps areas of equal height in scene order, so their overlap does not change
    // from call to call.
    std::stable_sort(out.begin(), out.end(), [](const MapArea& a, const MapArea& b) { return a.top < b.top; });
    return out;
}

// The bearing is changed only here, which keeps the sine and cosine in step with it.
void MapFrame::turnTo(float bearing) {
    up_ = bearing;
    upSin_ = std::sin(bearing);
    upCos_ = std::cos(bearing);
}

glm::vec2 MapFrame::toScreen(Vec3 world) const {
    // The bearing `up` is up, a quarter turn clockwise of it right; screen y runs down.
    const float dx = world.x - centre.x, dz = world.z - centre.z;
    // With east up (sine 1, cosine 0), a point 10 m east has right 0 and ahead 10 and lands above
    // the middle; one 10 m north has right -10 and lands to the left.
    const float right = dx * upCos_ - dz * upSin_, ahead = dx * upSin_ + dz * upCos_;
    return {rect.x + rect.w / 2 + right * pixelsPerMetre, rect.y + rect.h / 2 - ahead * pixelsPerMetre};
}

MapFrame mapFrame(const Engine& engine, const UIMinimap& map, const ui::Rect& rect) {
    MapFrame f;
    f.rect = rect;
    // A followed object that has died is replaced by the world object; if that is gone too, the
    // centre stays at the origin.
    const GameObject* middle = map.follow && map.follow->alive() ? map.follow : map.world;
    if (middle && middle->alive()) f.centre = middle->transform().position();
    // Half the shorter side covers `range` metres: 200 x 300 pixels at range 50 gives 2 pixels per
    // metre. Ranges under 1 count as 1, which also avoids dividing by zero.
    f.pixelsPerMetre = 0.5f * std::min(rect.w, rect.h) / std::max(map.range, 1.0f);
    if (map.turnsWithView) f.turnTo(viewBearing(engine));
    return f;
}

std::vector<MapMark> mapMarks(const Engine& engine, const MapFrame& frame, float uiScale) {
    std::vector<MapMark> out;
    const float cx = frame.rect.x + frame.rect.w / 2, cy = frame.rect.y + frame.rect.h / 2;
    for (GameObject* o : engine.objectsWith<MapMarker>()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (const MapMarker* m : o->getComponents<MapMarker>()) {
            if (!m->enabled()) continue;
            MapMark mark;
            mark.marker = m;
            mark.size = m->size * uiScale;
            mark.at = frame.toScreen(o->transform().position());
            // The difference is not folded back into one turn, so a heading may lie beyond half a
            // turn either way.
            if (m->rotates) mark.heading = bearing(o->transform().forward()) - frame.up();
            // The marker's middle stays inside the map by half its size.
            const float hw = std::max(0.0f, frame.rect.w / 2 - mark.size / 2), hh = std::max(0.0f, frame.rect.h / 2 - mark.size / 2);
            const float dx = mark.at.x - cx, dy = mark.at.y - cy;
            if (std::fabs(dx) > hw || std::fabs(dy) > hh) {
                if (!m->pinned) continue;
                // Shrinks the offset along the line to the map's middle until both limits hold, so
                // the direction is kept. With limits of 90, an offset of (180, 60) gets t =
                // min(0.5, 1.5) and becomes (90, 30). The 1e9 stands in where an offset is zero
                // and sets no limit.
                const float t = std::min(std::fabs(dx) > 0 ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 0 ? hh / std::fabs(dy) : 1e9f);
                mark.at = {cx + dx * t, cy + dy * t};
                mark.atEdge = true;
            }
            out.push_back(mark);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const MapMark& a, const MapMark& b) { return a.marker->layer < b.marker->layer; });
    return out;
}

void mapRouteLines(const Engine& engine, const MapFrame& frame, float uiScale, MapRouteLines& out) {
    out.shown.clear();
    out.points.clear();
    out.runs.clear();
    for (GameObject* o : engine.objectsWith<MapRoute>()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (const MapRoute* route : o->getComponents<MapRoute>()) {
            if (!route->enabled()) continue;
            // A route is listed here even if no part of it falls on the map and it gets no run.
            out.shown.push_back(route);
            bool open = false;  // the last run goes on from the end of the last segment
            for (std::size_t i = 1; i < route->points.size(); ++i) {
                const glm::vec2 a = frame.toScreen(route->points[i - 1]), b = frame.toScreen(route->points[i]);
                float t0, t1;
                if (!clipToRect(a, b, frame.rect, t0, t1)) {
                    open = false;
                    continue;
                }
                // A new run starts when the previous segment was cut short or missed the map, or
                // when this one enters from outside. Otherwise its start is already the last point
                // stored, and only its end is added.
                if (!open || t0 > 0) {
                    out.runs.push_back({route, out.points.size(), 1, route->width * uiScale});
                    out.points.push_back(a + t0 * (b - a));
                }
                out.points.push_back(a + t1 * (b - a));
                ++out.runs.back().count;
                // Only a segment whose end was not cut off can be continued by the next one.
                open = t1 >= 1;
            }
        }
    }
}

std::optional<float> pointerAngle(const Engine& engine, const UIPointer& pointer) {
    const GameObject* d = pointer.direction;
    if (!d || !d->alive() || !d->activeInHierarchy()) return std::nullopt;
    float deg = (bearing(d->transform().forward()) - viewBearing(engine)) * 180.0f / kPi;
    // fmod keeps the sign, so one step either way is enough after it. A direction at 170 and a
    // view at -170 differ by 340, which becomes -20.
    deg = std::fmod(deg, 360.0f);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}

}  // namespace bc::render
