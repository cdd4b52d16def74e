#include "app/extra_pursuers.h"

#include <cmath>
#include <string>
#include <vector>

#include "missions/FollowPlayer.h"
#include "platform/navigation.h"

namespace bc::bench {

namespace {

constexpr float kGoldenAngle = 2.39996323f;  // radians: a spiral whose points never line up
constexpr float kFirstRing = 10.0f;          // metres from the middle of the scene's pursuers
constexpr float kSpread = 3.0f;              // the spiral widens by this times the root of its count
constexpr float kSnap = 3.0f;                // how far a spiral point may move to reach the mesh
constexpr float kGroundStep = 1.5f;          // higher or lower than the pursuers: a roof or a pit
constexpr float kApart = 7.0f;               // metres between two cars' middles
constexpr int kTriesPerCar = 40;

}  // namespace

int addPursuers(Engine& engine, int total) {
    std::vector<FollowPlayer*> scene;
    for (GameObject* o : engine.objects())
        if (auto* f = o->getComponent<FollowPlayer>()) scene.push_back(f);
    const int wanted = total - static_cast<int>(scene.size());
    if (scene.empty() || wanted <= 0) return 0;
    const GameObject* bike = scene.front()->player;
    if (!bike) throw std::runtime_error("bench: " + engine.describeObject(scene.front()->gameObject()) +
                                        ": field 'player' of FollowPlayer is not set");

    std::vector<Vec3> cars;
    Vec3 middle{0, 0, 0};
    for (const FollowPlayer* f : scene) {
        cars.push_back(f->gameObject().transform().position());
        middle += cars.back();
    }
    middle /= static_cast<float>(cars.size());
    const Vec3 goal = bike->transform().position();

    int added = 0;
    std::vector<Vec3> path;
    for (int k = 0; added < wanted && k < kTriesPerCar * wanted; ++k) {
        const float a = kGoldenAngle * static_cast<float>(k);
        const float r = kFirstRing + kSpread * std::sqrt(static_cast<float>(k));
        Vec3 on;
        if (!nearestNavPoint(engine, middle + Vec3{r * std::cos(a), 0, r * std::sin(a)}, on, kSnap)) continue;
        if (std::fabs(on.y - middle.y) > kGroundStep) continue;
        bool clear = true;
        for (Vec3 c : cars) clear = clear && glm::distance(Vec3{c.x, 0, c.z}, Vec3{on.x, 0, on.z}) >= kApart;
        if (!clear || !findNavPath(engine, on, goal, path)) continue;
        const Vec3 to = goal - on;
        const float yaw = std::atan2(to.x, to.z) * 57.29578f;
        // The copy is of the car as its file made it; the chase is set up as the scene's is.
        GameObject* car = engine.instantiate(scene.front()->gameObject(), on, angleAxis(yaw, kUp));
        auto* follow = car->getComponent<FollowPlayer>();
        if (!follow) follow = &car->addComponent<FollowPlayer>();
        follow->player = scene.front()->player;
        follow->policeSiren = car->getComponent<AudioSource>();
        cars.push_back(on);
        ++added;
    }
    if (added < wanted)
        throw std::runtime_error("bench: room on the navigation mesh for " + std::to_string(cars.size()) +
                                 " pursuers, not " + std::to_string(total));
    return added;
}

}  // namespace bc::bench
