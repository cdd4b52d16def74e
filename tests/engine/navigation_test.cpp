// Navigation: the mesh from the static colliders, its cache, path queries and crowd agents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/navigation/navigation_system.h"
#include "physics_fixtures.h"
#include "platform/navigation.h"

using namespace bc;
using namespace bc::test;

namespace {

// An 80 m square with a wall across the middle (x = 0, z from -15 to 15) and a police car.
std::string course(const std::string& extra = "") {
    return scene(R"({"name": "Ground", "scale": [80, 1, 80], "components": [{"type": "MeshCollider", "mesh": "grid:16"}]},
        {"name": "Wall", "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "size": [2, 3, 30]}]},
        {"name": "Police", "position": [-25, 0, 0], "components": [
            {"type": "NavMeshAgent", "speed": 8, "acceleration": 20, "angularSpeed": 360, "radius": 0.8},
            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.6, 1.5, 4]}]})" + extra);
}

// Each test program run gets its own cache folder.
struct CacheDir {
    std::filesystem::path dir;
    CacheDir() {
        dir = std::filesystem::temp_directory_path() / ("bc-nav-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        ::setenv("BC_CACHE_DIR", dir.c_str(), 1);
    }
    ~CacheDir() {
        std::filesystem::remove_all(dir);
        ::unsetenv("BC_CACHE_DIR");
    }
};

struct Course {
    CacheDir cache;
    PhysicsEngine h;
    GameObject* police = nullptr;
    NavMeshAgent* agent = nullptr;
    explicit Course(const std::string& extra = "") {
        h.loadSceneText(course(extra));
        police = h->findByName("Police");
        agent = police->getComponent<NavMeshAgent>();
    }
    NavigationSystem& nav() { return *h->system<NavigationSystem>(); }
    Vec3 at() const { return police->transform().position(); }
};

float flat(Vec3 a, Vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

TEST(NavMeshAgent, DrivesAroundTheWallToADestination50MetresAwayNeverFasterThanItsSpeed) {
    Course c;
    ASSERT_TRUE(c.nav().hasNavMesh());
    const Vec3 goal{25, 0, 0};
    c.agent->setDestination(goal);
    const float dt = 1.0f / 60;
    float farthestAside = 0;
    int frames = 0;
    for (; frames < 60 * 30 && flat(c.at(), goal) > 0.5f; ++frames) {
        const Vec3 before = c.at();
        c.h.run(1, dt);
        const Vec3 now = c.at();
        ASSERT_LE(flat(before, now), c.agent->speed * dt + 1e-4f) << frames;
        ASSERT_FALSE(std::fabs(now.x) < 1.0f && std::fabs(now.z) < 15.0f) << "through the wall at " << frames;
        if (std::fabs(now.x) < 2) farthestAside = std::max(farthestAside, std::fabs(now.z));
    }
    EXPECT_LE(flat(c.at(), goal), 0.5f);
    EXPECT_GT(farthestAside, 15.0f);               // it went round the end of the wall
    EXPECT_GT(frames, static_cast<int>(60 * 50 / 8.0f));  // and took the time that costs
    EXPECT_NEAR(c.at().y, 0, 0.3f);
}

TEST(NavMeshAgent, FacesWhereItDrives) {
    Course c;
    c.agent->setDestination({-25, 0, 30});  // straight ahead along +z
    c.h.run(120);
    const Vec3 f = c.police->transform().forward();
    EXPECT_GT(f.z, 0.95f);
    EXPECT_NEAR(f.y, 0, 1e-4f);
}

TEST(NavMeshAgent, StandsWhileDisabledIgnoresNewDestinationsAndResumesAfterwards) {
    Course c;
    c.agent->setDestination({-25, 0, 30});
    c.h.run(60);
    c.agent->setEnabled(false);
    const Vec3 stopped = c.at();
    const auto version = c.agent->destinationVersion();
    c.agent->setDestination({-25, 0, -30});  // ignored
    EXPECT_EQ(c.agent->destinationVersion(), version);
    c.h.run(120);
    EXPECT_EQ(c.at(), stopped);
    EXPECT_EQ(c.agent->velocity, Vec3(0));
    c.agent->setEnabled(true);
    c.h.run(60 * 6);
    EXPECT_LT(flat(c.at(), {-25, 0, 30}), 0.5f);  // on to the destination it had
}

TEST(NavMeshAgent, ASpeedOfNothingHoldsItStill) {
    Course c;
    c.agent->speed = 0;  // a pursuer holding at the start
    c.agent->setDestination({25, 0, 0});
    const Vec3 start = c.at();
    c.h.run(120);
    EXPECT_LT(flat(c.at(), start), 1e-3f);
    c.agent->speed = 25;
    c.h.run(60);
    EXPECT_GT(flat(c.at(), start), 3.0f);
}

TEST(NavMeshAgent, MovedByCodeItCarriesOnFromWhereItWasPut) {
    Course c;
    c.agent->setDestination({25, 0, 20});
    c.h.run(30);
    c.police->transform().setPosition({25, 0, -20});
    c.h.run(60 * 6);
    EXPECT_LT(flat(c.at(), {25, 0, 20}), 0.5f);
}

TEST(NavMeshAgent, AgentsAddedInPlayBeyondTheCrowdsFirstRoomAllDrive) {
    Course c;
    std::vector<GameObject*> cars{c.police};
    for (int i = 0; i < 12; ++i) {
        GameObject& car = c.h->createObject("Car" + std::to_string(i));
        car.transform().setPosition({-30.0f + 4.0f * static_cast<float>(i % 4), 0, -30.0f + 5.0f * static_cast<float>(i / 4)});
        auto& a = car.addComponent<NavMeshAgent>();
        a.speed = 8, a.acceleration = 20, a.radius = 0.8f;
        cars.push_back(&car);
    }
    std::vector<Vec3> starts;
    for (GameObject* car : cars) {
        car->getComponent<NavMeshAgent>()->setDestination(car->transform().position() + Vec3{0, 0, 25});
        starts.push_back(car->transform().position());
    }
    c.h.run(120);
    for (std::size_t i = 0; i < cars.size(); ++i)
        EXPECT_GT(flat(cars[i]->transform().position(), starts[i]), 5.0f) << cars[i]->name();
}

TEST(NavigationMesh, PathsGoRoundObstaclesAndPointsSnapToTheMesh) {
    Course c;
    std::vector<Vec3> corners;
    ASSERT_TRUE(findNavPath(*c.h, {-25, 0, 0}, {25, 0, 0}, corners));
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(flat(corners.front(), {-25, 0, 0}), 0.1f);
    EXPECT_LT(flat(corners.back(), {25, 0, 0}), 0.1f);
    bool round = false;
    for (Vec3 p : corners) round = round || std::fabs(p.z) > 15;
    EXPECT_TRUE(round);
    Vec3 snapped;
    ASSERT_TRUE(nearestNavPoint(*c.h, {10, 1.5f, 10}, snapped));
    EXPECT_NEAR(snapped.y, 0, 0.3f);
    EXPECT_FALSE(nearestNavPoint(*c.h, {500, 0, 500}, snapped));  // far off the mesh
    EXPECT_FALSE(findNavPath(*c.h, {-25, 0, 0}, {500, 0, 0}, corners));
    EXPECT_FALSE(nearestNavPoint(*c.h, {0, 1.5f, 0}, snapped, 0.5f));  // inside the wall
}

TEST(NavigationMesh, TheGeometryLeavesOutTriggersBodiesAndAgents) {
    Course c(R"(, {"name": "Gate", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
                 {"name": "Crate", "position": [-10, 0.5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})");
    // The ground's 2 x 16 x 16 triangles and the wall's 12; not the gate, the crate or the car.
    EXPECT_EQ(NavigationSystem::collectGeometry(*c.h).triangles.size() / 3, 2u * 16 * 16 + 12);
}

TEST(NavigationMesh, IsCachedByItsGeometryAndRebuiltWhenThatChanges) {
    CacheDir cache;
    auto load = [](const std::string& text) {
        PhysicsEngine h;
        h.loadSceneText(text);
        auto& nav = *h->system<NavigationSystem>();
        EXPECT_TRUE(nav.hasNavMesh());
        return nav.loadedFromCache();
    };
    EXPECT_FALSE(load(course()));
    EXPECT_TRUE(load(course()));
    EXPECT_FALSE(load(course(R"(, {"name": "Block", "position": [20, 1, 20], "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]})")));
    EXPECT_FALSE(std::filesystem::is_empty(cache.dir));
    for (auto& e : std::filesystem::directory_iterator(cache.dir)) EXPECT_EQ(e.path().extension(), ".bin");  // no leftovers
}

TEST(NavigationMesh, AnUnwritableCacheCostsARebuildAndNothingElse) {
    CacheDir cache;
    ::setenv("BC_CACHE_DIR", "/proc/no-such-place", 1);
    for (int run = 0; run < 2; ++run) {
        PhysicsEngine h;
        h.loadSceneText(course());
        auto& nav = *h->system<NavigationSystem>();
        EXPECT_TRUE(nav.hasNavMesh());
        EXPECT_FALSE(nav.loadedFromCache());
    }
}

TEST(NavigationMesh, ACorruptCacheFileIsRebuiltOver) {
    CacheDir cache;
    { PhysicsEngine h; h.loadSceneText(course()); }
    for (auto& e : std::filesystem::directory_iterator(cache.dir)) {
        std::filesystem::resize_file(e.path(), std::filesystem::file_size(e.path()) / 2);
    }
    PhysicsEngine h;
    h.loadSceneText(course());
    EXPECT_TRUE(h->system<NavigationSystem>()->hasNavMesh());
    EXPECT_FALSE(h->system<NavigationSystem>()->loadedFromCache());
}

TEST(NavigationMesh, TheCacheKeyCoversTheGeometryAndEverySetting) {
    nav::Geometry g;
    g.vertices = {0, 0, 0, 10, 0, 0, 0, 0, 10};
    g.triangles = {0, 2, 1};
    nav::BuildSettings a;
    EXPECT_EQ(nav::hashInput(g, a), nav::hashInput(g, a));
    nav::BuildSettings wider = a;
    wider.agentRadius = 1.5f;
    EXPECT_NE(nav::hashInput(g, a), nav::hashInput(g, wider));
    nav::Geometry huge = g;  // 3 km across: the cells must grow to fit one tile
    for (float& v : huge.vertices) v *= 300;
    EXPECT_GT(nav::resolveSettings(huge, a).cellSize, a.cellSize);
    EXPECT_EQ(nav::resolveSettings(g, a).cellSize, a.cellSize);
    nav::Geometry moved = g;
    moved.vertices[3] = 10.5f;
    EXPECT_NE(nav::hashInput(g, a), nav::hashInput(moved, a));
}
