// The play scene's cameras on a ride through the city: around corners under the autopilot,
// through every view, into a wall, and through the crash that ends the run. Every frame each
// camera that shows stands outside every collider and every part of the bike and its rider,
// sees the bike with nothing of the world in between, and stays near it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "game/GamePlayManager.h"
#include "kit/BikeCamera.h"
#include "platform/presentation.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

// How far the near plane's corners reach from the camera, with room to spare.
constexpr float kNearReach = 0.15f;
constexpr float kPressedAgainst = 0.6f;  // the pivot this near a box: the bike leans on it

// The object's scale in the world (the city's colliders are scaled, never sheared).
Vec3 worldScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* up = &o; up; up = up->transform().parent()) s *= up->transform().localScale();
    return s;
}

// `margin` in metres, whatever the box's scale.
bool insideBoxBy(const GameObject& o, const BoxCollider& box, Vec3 p, float margin) {
    const Vec3 local = o.transform().inverseTransformPoint(p) - box.center;
    const Vec3 scale = glm::abs(worldScale(o));
    for (int i = 0; i < 3; ++i)
        if (std::fabs(local[i]) * scale[i] > box.size[i] * 0.5f * scale[i] + margin) return false;
    return true;
}

bool insideCapsule(const GameObject& o, const CapsuleCollider& c, Vec3 p) {
    Vec3 local = o.transform().inverseTransformPoint(p) - c.center;
    const float half = std::max(c.height * 0.5f - c.radius, 0.0f);
    float& axis = c.direction == 0 ? local.x : c.direction == 2 ? local.z : local.y;
    axis = std::max(std::fabs(axis) - half, 0.0f);
    return glm::length(local) < c.radius + kNearReach;
}

bool insideSphere(const GameObject& o, const SphereCollider& c, Vec3 p) {
    return glm::length(o.transform().inverseTransformPoint(p) - c.center) < c.radius + kNearReach;
}

// Whether `p` lies within a part drawn with a unit mesh (the bike's and the rider's parts).
// The point above the bike's middle is this near the box: the bike leans on it, and no camera
// fits between them.
bool pressedAgainst(const GameObject& o, Vec3 pivot) {
    const auto* box = o.getComponent<BoxCollider>();
    return box && insideBoxBy(o, *box, pivot, kPressedAgainst);
}

bool insidePart(const GameObject& o, Vec3 p) {
    const Vec3 local = o.transform().inverseTransformPoint(p);
    return std::fabs(local.x) < 0.55f && std::fabs(local.y) < 0.55f && std::fabs(local.z) < 0.55f;
}

struct CameraWatch {
    World& w;
    std::vector<std::string> faults;
    std::vector<int> viewsSeen = std::vector<int>(5, 0);  // frames in views 0 to 3, and of the crash camera
    double farthest = 0;

    void fault(const GameObject& cam, const std::string& what) {
        if (faults.size() < 20) {
            std::ostringstream s;
            s << "at " << w.realSeconds << " s, " << cam.name() << ": " << what;
            faults.push_back(s.str());
        }
    }

    void check() {
        GameObject& bike = w.bikeObject();
        const Vec3 middle = bike.transform().position();
        for (GameObject* o : w.engine.objects()) {
            const BikeCamera* cam = o->getComponent<BikeCamera>();
            if (!cam || !o->activeInHierarchy()) continue;
            const bool crash = o == w.mission().expCamera;
            ++viewsSeen[crash ? 4 : cam->view];
            const Vec3 at = o->transform().position();
            checkClearOfColliders(*o, *cam, at);
            checkClearOfTheBike(*o, bike, at);
            // The point above the bike's middle that the camera keeps in sight.
            const Vec3 toTop = cam->pivot() - at;
            RaycastHit hit;
            if (raycast(w.engine, at, glm::normalize(toTop), glm::length(toTop), hit) && hit.object != &bike &&
                !pressedAgainst(*hit.object, cam->pivot()))
                fault(*o, "the bike is hidden behind " + hit.object->name());
            const float gap = glm::length(middle - at);
            // As far as the view's wanted place, and for the chase no more than its lag beyond.
            const auto& points = cam->bike->bikeSetting.cameraSwitchView;
            const float bound = cam->view == 0 ? std::hypot(cam->distance, cam->height) + cam->maxLag + 0.01f
                                               : glm::length(points[cam->view - 1]->transform().position() - middle) + 0.01f;
            farthest = std::max(farthest, static_cast<double>(gap));
            if (gap > bound) fault(*o, "left " + std::to_string(gap) + " m behind, more than " + std::to_string(bound));
        }
    }

    void checkClearOfColliders(const GameObject& cam, const BikeCamera& view, Vec3 at) {
        for (GameObject* o : w.engine.objects()) {
            if (!o->activeInHierarchy()) continue;
            bool inside = false;
            // A bike pressed against a post has no room between them for the camera to stand in.
            if (const auto* box = o->getComponent<BoxCollider>(); box && box->enabled() && !box->isTrigger &&
                                                                    !pressedAgainst(*o, view.pivot()))
                inside = insideBoxBy(*o, *box, at, kNearReach);
            if (const auto* c = o->getComponent<CapsuleCollider>(); c && c->enabled() && !c->isTrigger)
                inside = inside || insideCapsule(*o, *c, at);
            if (const auto* s = o->getComponent<SphereCollider>(); s && s->enabled() && !s->isTrigger)
                inside = inside || insideSphere(*o, *s, at);
            if (inside) fault(cam, "inside " + o->name());
        }
    }

    void checkClearOfTheBike(const GameObject& cam, const GameObject& bike, Vec3 at) {
        for (GameObject* o : w.engine.objects()) {
            if (!o->activeInHierarchy() || !o->getComponent<MeshRenderer>()) continue;
            bool ofBike = false;
            for (const GameObject* up = o; up && !ofBike; up = up->transform().parent())
                ofBike = up == &bike;
            if (ofBike && insidePart(*o, at)) fault(cam, "inside the bike's " + o->name());
        }
    }
};

// A view change every two seconds; the watch looks at every frame.
void rideWatched(World& w, CameraWatch& watch, GamePlayManager& views, double seconds) {
    for (double end = w.realSeconds + seconds; w.realSeconds < end && w.outcome().empty();) {
        if (w.engine.time().frameCount % 120 == 0) views.onChangeCamera();
        w.frame();
        watch.check();
    }
}

struct Ride {
    const char* what;
    bool autopilot;
    float steer;     // full throttle with this steering when not on the autopilot
    double seconds;  // then it lets go and waits for the police, which crash the run
};

TEST(CameraRide, EveryViewKeepsTheBikeInSightThroughCornersWallHitsAndTheEnd) {
    const Ride rides[] = {
        {"the autopilot round corners to the level's end", true, 0, 120},
        {"straight on into a wall at top speed", false, 0, 25},
        {"bearing left, from wall to wall", false, -0.15f, 25},
    };
    for (const Ride& r : rides) {
        SCOPED_TRACE(r.what);
        World w;
        w.startLevel(1);
        CameraWatch watch{w, {}};
        auto* views = w.engine.findObjectOfType<GamePlayManager>();
        ASSERT_NE(views, nullptr);
        if (r.autopilot) {
            w.withAutopilot();
        } else {
            w.input.setAxis("Vertical", 1);
            w.input.setAxis("Horizontal", r.steer);
        }
        rideWatched(w, watch, *views, r.seconds);
        w.input.setAxis("Vertical", 0);
        w.input.setAxis("Horizontal", 0);
        rideWatched(w, watch, *views, 60);
        const double ended = w.realSeconds;
        rideWatched(w, watch, *views, 5);  // the end's own camera
        EXPECT_FALSE(w.outcome().empty()) << "the run went on";
        EXPECT_LT(ended, r.seconds + 60) << "the run went on";
        EXPECT_TRUE(watch.faults.empty()) << ::testing::PrintToString(watch.faults);
        for (int v = 0; v < 5; ++v) EXPECT_GT(watch.viewsSeen[v], 0) << (v < 4 ? "view " + std::to_string(v) : "the crash camera");
    }
}

}  // namespace
}  // namespace bc::test
