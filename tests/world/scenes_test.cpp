// The two committed scenes load with every component the game registers, and hold what the
// game's code and input scripts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ads/WatchVideo.h"
#include "behaviours/RollWheel.h"
#include "game/GamePlayManager.h"
#include "game/MenuManager.h"
#include "missions/FollowPlayer.h"
#include "platform/navigation.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

// Every (operation, argument) pair the scene's buttons call, by component type.
std::multimap<std::string, std::string> buttonCalls(Engine& e) {
    std::multimap<std::string, std::string> out;
    for (GameObject* o : e.objects())
        for (UIButton* b : o->getComponents<UIButton>())
            for (const EventCall& c : b->onClick.calls) {
                std::string arg;
                if (auto* i = std::get_if<int>(&c.arg)) arg = std::to_string(*i);
                if (auto* s = std::get_if<std::string>(&c.arg)) arg = *s;
                out.emplace(c.component + "." + c.op, arg);
            }
    return out;
}

std::size_t materials(GameObject* o) {
    auto* m = o ? o->getComponent<MeshRenderer>() : nullptr;
    return m ? m->materials.size() : 0;
}

TEST(Scenes, GamePlayHoldsTheBikeMissionPoliceCamerasAndPanels) {
    World w;
    w.startLevel(1);
    Engine& e = w.engine;
    ASSERT_EQ(e.sceneName(), "Game Play");

    GameObject& manager = w.object("GamePlayManager");
    auto* gpm = manager.getComponent<GamePlayManager>();
    ASSERT_NE(gpm, nullptr);
    EXPECT_EQ(gpm->camera.size(), 4u);
    EXPECT_GE(materials(gpm->tyreFront), 3u);
    EXPECT_GE(materials(gpm->tyreRear), 3u);

    GameObject& bike = w.object("Bike");
    EXPECT_NE(bike.getComponent<BikeControl>(), nullptr);
    MovePlayer* mp = bike.getComponent<MovePlayer>();
    ASSERT_NE(mp, nullptr);
    ASSERT_EQ(mp->targets.size(), 10u);
    std::set<GameObject*> distinct(mp->targets.begin(), mp->targets.end());
    EXPECT_EQ(distinct.size(), 10u);
    for (GameObject* t : mp->targets) {
        EXPECT_TRUE(t->compareTag("Target")) << t->name();
        auto* box = t->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << t->name();
        EXPECT_TRUE(box->isTrigger) << t->name();
        EXPECT_NE(t->getComponent<GateOutline>(), nullptr) << t->name() << " is drawn as a gate";
    }
    // The first frame wakes level 1's checkpoint only; the scene holds the others inactive.
    w.frame();
    for (std::size_t i = 0; i < mp->targets.size(); ++i) EXPECT_EQ(mp->targets[i]->activeSelf(), i == 1) << i;
    for (GameObject* p : {mp->gamePlayPanel, mp->gameOverPanel, mp->levelCompPanel, mp->explosion, mp->expCamera,
                          mp->mainCamera, mp->arrow, mp->player, mp->loading})
        EXPECT_NE(p, nullptr);
    EXPECT_GE(mp->models.size(), 2u);

    ASSERT_GE(mp->police.size(), 3u);
    for (GameObject* p : mp->police) {
        EXPECT_TRUE(p->compareTag("Finish")) << p->name();
        EXPECT_NE(p->getComponent<FollowPlayer>(), nullptr) << p->name();
        EXPECT_NE(p->getComponent<NavMeshAgent>(), nullptr) << p->name();
        EXPECT_NE(p->getComponent<BoxCollider>(), nullptr) << p->name();
        ASSERT_NE(p->getComponent<AudioSource>(), nullptr) << p->name();
        EXPECT_EQ(p->getComponent<AudioSource>()->clip, "siren") << p->name();
    }

    const auto calls = buttonCalls(e);
    for (const char* op : {"onPause", "onResume", "onRestart", "onMainMenu", "onNextLevel", "onChangeCamera"})
        EXPECT_TRUE(calls.count(std::string("GamePlayManager.") + op)) << op;
    EXPECT_NE(e.findObjectOfType<WatchVideo>(false), nullptr);
    EXPECT_FALSE(e.findObjectOfType<WatchVideo>(false)->RewadFunction->empty());

    // The surfaces the map is made of are all on the bike's surface list.
    std::set<std::string> surfaces;
    for (auto& h : bike.getComponent<BikeControl>()->bikeSetting.hitGround) surfaces.insert(h.tag);
    for (const char* tag : {"street", "dust"}) EXPECT_TRUE(surfaces.count(tag)) << tag;
    std::map<std::string, int> tags;
    for (GameObject* o : e.objects()) ++tags[o->tag()];
    for (const char* tag : {"street", "dust", "Water", "Finish", "Slide", "Target"}) EXPECT_GT(tags[tag], 0) << tag;
}

// Every round part of a ridden bike's wheels (tyre, rim) turns about the bike's side axis,
// the axis the wheel spins about: a tyre turned off it tumbles as the wheel spins.
TEST(Scenes, TheBikesWheelsTurnAboutItsSideAxis) {
    for (const char* scene : {"Game Play", "Test Track"}) {
        SCOPED_TRACE(scene);
        World w;
        w.engine.loadSceneNow(scene);
        GameObject& bike = w.object("Bike");
        const auto& wheels = bike.getComponent<BikeControl>()->bikeWheels.wheels;
        w.input.setAxis("Vertical", 1);
        w.runFor(1);  // the wheels spin
        const Vec3 side = bike.transform().right();
        int round = 0;
        for (const GameObject* wheel : {wheels.wheelFront, wheels.wheelBack})
            for (const GameObject* part : wheel->transform().children()) {
                auto* m = part->getComponent<MeshRenderer>();
                if (!m || m->mesh != "cylinder") continue;
                ++round;
                const Vec3 axis = part->transform().transformDirection({1, 0, 0});
                EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(axis), side)), 1, 1e-3f) << part->name();
            }
        EXPECT_GE(round, 2);
    }
}

// A pursuer's wheels are made of round parts turned onto the car's side axis; they roll about
// it once the chase is on, the front ones steering off it a little, the rear ones never.
TEST(Scenes, ThePoliceCarsWheelsRollAboutTheirAxlesAsTheCarsDrive) {
    World w;
    w.startLevel(1);
    w.withAutopilot();
    const std::vector<GameObject*> police = w.mission().police;
    ASSERT_FALSE(police.empty());
    std::vector<Vec3> start;
    for (GameObject* p : police) start.push_back(p->transform().position());
    const auto furthest = [&] {
        float d = 0;
        for (std::size_t i = 0; i < police.size(); ++i)
            d = std::max(d, glm::length(police[i]->transform().position() - start[i]));
        return d;
    };
    ASSERT_TRUE(w.runUntil([&] { return furthest() > 20; }, 30)) << "no pursuer drove off";

    for (std::size_t i = 0; i < police.size(); ++i) {
        GameObject* car = police[i];
        SCOPED_TRACE(car->name());
        const bool drove = glm::length(car->transform().position() - start[i]) > 20;
        const Vec3 side = car->transform().right();
        std::vector<float> rearRoll;
        for (int n = 0; n < 4; ++n) {
            GameObject* wheel = car->transform().find("Wheel" + std::to_string(n));
            ASSERT_NE(wheel, nullptr) << n;
            auto* roll = wheel->getComponent<RollWheel>();
            ASSERT_NE(roll, nullptr) << wheel->name();
            const bool front = wheel->transform().localPosition().z > 0;
            EXPECT_EQ(roll->maxSteer > 0, front) << wheel->name();
            if (!front) rearRoll.push_back(roll->rollAngle());
            if (drove) {
                EXPECT_NE(roll->rollAngle(), 0.0f) << wheel->name() << " never turned";
            }
            int round = 0;
            for (const GameObject* part : wheel->transform().children()) {
                auto* m = part->getComponent<MeshRenderer>();
                if (!m || m->mesh != "cylinder") continue;
                ++round;
                const Vec3 axis = glm::normalize(part->transform().transformDirection({1, 0, 0}));
                const float off = std::acos(std::min(1.0f, std::fabs(glm::dot(axis, side)))) * 180 / 3.14159265f;
                EXPECT_LE(off, front ? roll->maxSteer + 0.01f : 0.01f) << part->name();
                if (part->name() == wheel->name() + "Tyre") {
                    EXPECT_NEAR(part->transform().localScale().y, 2 * roll->radius, 1e-4f) << "the tyre is the wheel's radius round";
                }
            }
            EXPECT_EQ(round, 2) << wheel->name() << ": a tyre and a hub";
        }
        ASSERT_EQ(rearRoll.size(), 2u);
        EXPECT_EQ(rearRoll[0], rearRoll[1]) << "both rear wheels roll alike";
    }
}

TEST(Scenes, MainMenuHoldsTheLevelListCoversColoursAndNotice) {
    World w;
    w.engine.loadSceneNow("Main Menu");
    GameObject& manager = w.object("MenuManager");
    auto* mm = manager.getComponent<MenuManager>();
    ASSERT_NE(mm, nullptr);
    EXPECT_GE(mm->levels.size(), 14u);
    EXPECT_GE(materials(mm->tyreFront), 3u);
    EXPECT_GE(materials(mm->tyreRear), 3u);
    EXPECT_GE(materials(mm->playerBody), 1u);

    const auto calls = buttonCalls(w.engine);
    std::set<std::string> levels, colours;
    for (auto [it, end] = calls.equal_range("MenuManager.OnLevel_Select"); it != end; ++it) levels.insert(it->second);
    for (auto [it, end] = calls.equal_range("MenuManager.onSelectCol"); it != end; ++it) colours.insert(it->second);
    EXPECT_EQ(levels.size(), 16u);
    for (int n = 1; n <= 16; ++n) EXPECT_TRUE(levels.count(std::to_string(n))) << n;
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(colours.count(std::to_string(n))) << n;
    for (const char* op : {"onSound", "OnRate", "OnMore", "BackBtn", "PPController"})
        EXPECT_TRUE(calls.count(std::string("MenuManager.") + op)) << op;
    auto link = calls.find("policypannel.openlink");
    ASSERT_NE(link, calls.end());
    EXPECT_EQ(link->second.rfind("https://", 0), 0u) << link->second;
}


// A bus stop is open to the street: a bike riding along the pavement passes under its roof, and
// only its back wall and seat stop it.
TEST(Scenes, ABusStopStopsTheBikeOnlyAtItsBack) {
    World w;
    w.startLevel(1);
    int stops = 0;
    for (GameObject* o : w.engine.objects()) {
        const std::string& name = o->name();
        if (name.size() < 7 || name.compare(name.size() - 7, 7, "BusStop") != 0) continue;
        ++stops;
        const Mat4 m = o->transform().localToWorld();
        auto at = [&](float x, float z) { return Vec3(m * glm::vec4(x, 0.6f, z, 1)); };
        for (float z : {0.8f, 0.4f, -0.5f}) {
            const Vec3 from = at(-3, z), to = at(3, z);
            RaycastHit hit;
            const bool met = raycast(w.engine, from, glm::normalize(to - from), glm::length(to - from), hit, false, nullptr);
            EXPECT_EQ(met && hit.object == o, z < 0) << name << " at " << z << " m from its middle";
        }
    }
    EXPECT_GT(stops, 0) << "no bus stop in the city";
}

// A batch must meet, ray for ray, what single casts meet: long and short rays, a fan from one
// point, rays along and down onto the ground, a zero one, all in the real city mid-ride; and the
// same with the bike passed through, with rays from inside its body.
TEST(Scenes, BatchedRayCastsFindWhatSingleCastsFind) {
    World w;
    w.startLevel(16);
    w.withAutopilot();
    w.runFor(8);
    const GameObject& bike = w.bikeObject();
    const Vec3 at = bike.transform().position();
    std::vector<Ray> rays;
    for (int k = 0; k < 40; ++k) {
        const float a = static_cast<float>(k) * 0.157f;
        const Vec3 from = at + Vec3{static_cast<float>(k % 7) * 9 - 27, 0.6f + static_cast<float>(k % 3), static_cast<float>(k % 5) * 11 - 22};
        rays.push_back({from, {std::cos(a), k % 4 == 0 ? -0.3f : 0.0f, std::sin(a)}, 5.0f + static_cast<float>(k) * 3});
        rays.push_back({at + Vec3{0, 0.6f, 0}, {std::sin(a), 0, std::cos(a)}, 70});
    }
    rays.push_back({at + Vec3{0, 5, 0}, {0, -1, 0}, 20});
    rays.push_back({at, {0, 0, 0}, 20});
    for (const GameObject* passThrough : {static_cast<const GameObject*>(nullptr), &bike}) {
        SCOPED_TRACE(passThrough ? "passing the bike by" : "meeting the bike");
        std::vector<RaycastHit> hits(rays.size());
        const auto flags = std::make_unique<bool[]>(rays.size());
        raycastAll(w.engine, rays.data(), rays.size(), hits.data(), flags.get(), passThrough);
        int met = 0, metBike = 0;
        for (std::size_t i = 0; i < rays.size(); ++i) {
            RaycastHit one;
            const bool single = raycast(w.engine, rays[i].origin, rays[i].direction, rays[i].maxDistance, one, false, passThrough);
            ASSERT_EQ(flags[i], single) << "ray " << i;
            if (!single) continue;
            ++met;
            if (one.object == &bike) ++metBike;
            EXPECT_EQ(hits[i].distance, one.distance) << "ray " << i;
            EXPECT_EQ(hits[i].point, one.point) << "ray " << i;
            EXPECT_EQ(hits[i].normal, one.normal) << "ray " << i;
            EXPECT_EQ(hits[i].object, one.object) << "ray " << i;
            EXPECT_EQ(hits[i].collider, one.collider) << "ray " << i;
        }
        EXPECT_GT(met, 10);  // the city is there to be met
        // The fan from inside the bike meets its body unless it is passed by.
        if (passThrough) EXPECT_EQ(metBike, 0);
        else EXPECT_GT(metBike, 0);
    }
}

}  // namespace
}  // namespace bc::test
