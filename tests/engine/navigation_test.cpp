// Navigation: the mesh from the static colliders, its cache, path queries and crowd agents.
#include <gtest/gtest.h>

#include <algorithm>

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/navigation/navigation_system.h"
#include "physics_fixtures.h"
#include "platform/navigation.h"
#include "platform/reflect.h"

using namespace bc;
using namespace bc::test;

namespace {

// An 80 m square with a wall across the middle (x = 0, z from -15 to 15) and a police car.
std::string course(const std::string& extra = "") {
    // The extra text goes straight after the last object, so it must begin with a comma. The
    // ground runs from -40 to 40 in cells of 5 m; the wall fills x from -1 to 1 and is 3 m high.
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
        // Clears what a killed run with the same process id may have left. The folder is not made
        // again here, so the engine has to create it.
        std::filesystem::remove_all(dir);
        ::setenv("BC_CACHE_DIR", dir.c_str(), 1);
    }
    ~CacheDir() {
        std::filesystem::remove_all(dir);
        ::unsetenv("BC_CACHE_DIR");
    }
};

// The order of the members matters: the cache folder is set before the engine starts, and as
// members are destroyed in reverse, the engine is gone before its folder is deleted.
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

// Distance on the ground plane; height is left out because the mesh may lie a little above or
// below the ground.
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
    // Ends on arrival or after 1800 frames, which is 30 seconds; the distance check after the loop
    // tells the two apart.
    for (; frames < 60 * 30 && flat(c.at(), goal) > 0.5f; ++frames) {
        const Vec3 before = c.at();
        c.h.run(1, dt);
        const Vec3 now = c.at();
        // At 8 m/s a frame allows 0.133 m; the small extra is for rounding.
        ASSERT_LE(flat(before, now), c.agent->speed * dt + 1e-4f) << frames;
        ASSERT_FALSE(std::fabs(now.x) < 1.0f && std::fabs(now.z) < 15.0f) << "through the wall at " << frames;
        // Measured only beside the wall, so a swerve somewhere else on the way cannot pass for
        // going round its end.
        if (std::fabs(now.x) < 2) farthestAside = std::max(farthestAside, std::fabs(now.z));
    }
    EXPECT_LE(flat(c.at(), goal), 0.5f);
    EXPECT_GT(farthestAside, 15.0f);               // it went round the end of the wall
    // 50 m at 8 m/s takes 375 frames in a straight line; the way round is longer and must take
    // more.
    EXPECT_GT(frames, static_cast<int>(60 * 50 / 8.0f));  // and took the time that costs
    EXPECT_NEAR(c.at().y, 0, 0.3f);
}

TEST(NavMeshAgent, FacesWhereItDrives) {
    Course c;
    c.agent->setDestination({-25, 0, 30});  // straight ahead along +z
    c.h.run(120);
    const Vec3 f = c.police->transform().forward();
    // A forward z above 0.95 means the car points within about 18 degrees of its course.
    EXPECT_GT(f.z, 0.95f);
    EXPECT_NEAR(f.y, 0, 1e-4f);
}

TEST(NavMeshAgent, StandsWhileDisabledIgnoresNewDestinationsAndResumesAfterwards) {
    Course c;
    c.agent->setDestination({-25, 0, 30});
    c.h.run(60);
    c.agent->setEnabled(false);
    const Vec3 stopped = c.at();
    // The version shows whether a destination was taken: if the call below were accepted, the
    // number would change.
    const auto version = c.agent->destinationVersion();
    c.agent->setDestination({-25, 0, -30});  // ignored
    EXPECT_EQ(c.agent->destinationVersion(), version);
    c.h.run(120);
    // Compared exactly, since a disabled agent must not drift at all, not even while its speed
    // runs down.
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
    // No new destination is given: the one set while the speed was 0 must still hold, and raising
    // the speed alone must set the car off.
    c.agent->speed = 25;
    c.h.run(60);
    EXPECT_GT(flat(c.at(), start), 3.0f);
}

TEST(NavMeshAgent, MovedByCodeItCarriesOnFromWhereItWasPut) {
    Course c;
    c.agent->setDestination({25, 0, 20});
    c.h.run(30);
    // Puts the car on the far side of the wall. If the crowd's own idea of its position won, it
    // would jump back to the west side and have to drive round.
    c.police->transform().setPosition({25, 0, -20});
    c.h.run(60 * 6);
    EXPECT_LT(flat(c.at(), {25, 0, 20}), 0.5f);
}

TEST(NavMeshAgent, AgentsAddedInPlayBeyondTheCrowdsFirstRoomAllDrive) {
    Course c;
    std::vector<GameObject*> cars{c.police};
    // With the police car this makes thirteen agents, twelve of them created after the scene was
    // loaded.
    for (int i = 0; i < 12; ++i) {
        GameObject& car = c.h->createObject("Car" + std::to_string(i));
        // Four to a row, 4 m apart, with rows 5 m apart: car 5 stands at x = -30 + 4 * 1 = -26 and
        // z = -30 + 5 * 1 = -25.
        car.transform().setPosition({-30.0f + 4.0f * static_cast<float>(i % 4), 0, -30.0f + 5.0f * static_cast<float>(i / 4)});
        auto& a = car.addComponent<NavMeshAgent>();
        a.speed = 8, a.acceleration = 20, a.radius = 0.8f;
        cars.push_back(&car);
    }
    std::vector<Vec3> starts;
    for (GameObject* car : cars) {
        // Every car heads the same way along +z, and all of them stay west of the wall, so nothing
        // but a missing place in the crowd should hold one back.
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
    // The wall blocks the straight line, so there must be at least one bend between the start and
    // the end.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(flat(corners.front(), {-25, 0, 0}), 0.1f);
    EXPECT_LT(flat(corners.back(), {25, 0, 0}), 0.1f);
    bool round = false;
    for (Vec3 p : corners) round = round || std::fabs(p.z) > 15;
    EXPECT_TRUE(round);
    Vec3 snapped;
    ASSERT_TRUE(nearestNavPoint(*c.h, {10, 1.5f, 10}, snapped));
    // The point asked for hangs 1.5 m up, and the answer has to come down to the ground.
    EXPECT_NEAR(snapped.y, 0, 0.3f);
    EXPECT_FALSE(nearestNavPoint(*c.h, {500, 0, 500}, snapped));  // far off the mesh
    EXPECT_FALSE(findNavPath(*c.h, {-25, 0, 0}, {500, 0, 0}, corners));
    // The last argument limits the search to half a metre. From the middle of the wall its sides
    // are 1 m away and its top 1.5 m, so nothing lies within reach.
    EXPECT_FALSE(nearestNavPoint(*c.h, {0, 1.5f, 0}, snapped, 0.5f));  // inside the wall
}

// A path asked for again, between other queries, is the one found the first time; once the mesh
// is rebuilt round a longer wall, the same question gets the new way round.
TEST(NavigationMesh, APathAskedForAgainIsTheSameUntilTheMeshChanges) {
    Course c;
    const Vec3 from{-25, 0, 0}, to{25, 0, 0};
    std::vector<Vec3> first, again, other;
    ASSERT_TRUE(findNavPath(*c.h, from, to, first));
    // Other questions in between: an answer kept from an earlier query, or search state not reset,
    // would show up as a different path below.
    for (float z : {-20.0f, -10.0f, 10.0f, 20.0f, 30.0f}) findNavPath(*c.h, {-25, 0, z}, {25, 0, -z}, other);
    ASSERT_TRUE(findNavPath(*c.h, from, to, again));
    EXPECT_EQ(again, first);
    // Asked twice running this time, with no other query in between.
    ASSERT_TRUE(findNavPath(*c.h, from, to, again));
    EXPECT_EQ(again, first);

    // The largest distance from the x axis among the corners, on either side; it tells which wall
    // end the path had to clear.
    auto widest = [](const std::vector<Vec3>& corners) {
        float z = 0;
        for (Vec3 p : corners) z = std::max(z, std::fabs(p.z));
        return z;
    };
    // The short wall ends at 15, so a sensible way round it bends well before 25.
    ASSERT_LT(widest(first), 25.0f);
    c.h->findByName("Wall")->getComponent<BoxCollider>()->size = {2, 3, 60};
    // The wall now reaches from -30 to 30. A path remembered from the old mesh would still bend
    // near 15 and fail the check below.
    c.nav().rebuild(*c.h);
    ASSERT_TRUE(findNavPath(*c.h, from, to, again));
    EXPECT_GT(widest(again), 30.0f) << "the path goes round the longer wall";
}

TEST(NavigationMesh, TheGeometryLeavesOutTriggersBodiesAndAgents) {
    Course c(R"(, {"name": "Gate", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
                 {"name": "Crate", "position": [-10, 0.5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})");
    // The ground's 2 x 16 x 16 triangles and the wall's 12; not the gate, the crate or the car.
    EXPECT_EQ(NavigationSystem::collectGeometry(*c.h).triangles.size() / 3, 2u * 16 * 16 + 12);
}

TEST(NavigationMesh, GroundMarkedOffLimitsIsLeftOutAndPathsKeepToTheRest) {
    // A kerbed pavement east of the wall, from z = -30 to 30: walkable to a bike, not to agents.
    Course c(R"(, {"name": "Pavement", "position": [15, 0.06, 0], "scale": [10, 0.12, 60], "components": [
                   {"type": "BoxCollider"}, {"type": "NavigationArea", "walkable": false}]})");
    Vec3 snapped;
    // The point lies on the pavement's middle line, 5 m from either long side, so a reach of 8 is
    // enough to find ground beside it.
    ASSERT_TRUE(nearestNavPoint(*c.h, {15, 0.2f, 20}, snapped, 8));
    EXPECT_GT(std::fabs(snapped.x - 15), 5) << "the nearest walkable point lies off the pavement";
    std::vector<Vec3> corners;
    ASSERT_TRUE(findNavPath(*c.h, {-25, 0, 0}, {30, 0, 0}, corners));
    bool round = false;
    // The wall alone would need a detour of only 15; passing 30 shows that the pavement turned the
    // path away as well.
    for (Vec3 p : corners) round = round || std::fabs(p.z) > 30;
    EXPECT_TRUE(round) << "the path goes round the pavement's end";
    // Corners may all lie outside the pavement while the line between two of them cuts across it,
    // so each leg is sampled in steps of a twentieth.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (float t = 0; t <= 1; t += 0.05f) {
            const Vec3 p = corners[i] + (corners[i + 1] - corners[i]) * t;
            // The pavement covers x from 10 to 20 and z up to 30; the bounds are drawn in by 0.2
            // so that a path along its very edge passes.
            EXPECT_FALSE(p.x > 10.2f && p.x < 19.8f && std::fabs(p.z) < 29.8f) << "the path crosses the pavement at " << p.x << ", " << p.z;
        }
    // The pavement's collider still counts as the ground it is, and it names the cache key.
    const nav::Geometry g = NavigationSystem::collectGeometry(*c.h);
    // Six numbers make up one box, low corner first: the first is the low x, 15 - 10 / 2 = 10.
    ASSERT_EQ(g.offLimits.size(), 6u);
    EXPECT_NEAR(g.offLimits[0], 10, 1e-4f);
    // The vertices and triangles stay the same and only the marked box goes. If both gave one
    // hash, a mesh cached before the marking would be loaded and still cover the pavement.
    nav::Geometry open = g;
    open.offLimits.clear();
    EXPECT_NE(nav::hashInput(g, {}), nav::hashInput(open, {}));
}

TEST(NavigationMesh, AMarginKeepsTheMeshThatFarFromAPost) {
    Course c(R"(, {"name": "Lamp", "position": [20, 3, 20], "components": [
                   {"type": "BoxCollider", "size": [0.3, 6, 0.3]}, {"type": "NavigationArea", "walkable": false, "margin": 2}]})");
    Vec3 snapped;
    ASSERT_TRUE(nearestNavPoint(*c.h, {20.3f, 0, 20}, snapped, 6));
    // The post's half width, the margin and the agents' radius.
    EXPECT_GT(flat(snapped, {20, 0, 20}), 0.15f + 2 + 0.4f);
    const nav::Geometry g = NavigationSystem::collectGeometry(*c.h);
    ASSERT_EQ(g.offLimits.size(), 6u);
    // The margin widens the marked box itself: 20 - 0.15 - 2 = 17.85 on the low side and 20 + 0.15
    // + 2 = 22.15 on the high side.
    EXPECT_NEAR(g.offLimits[0], 20 - 0.15f - 2, 1e-4f);
    EXPECT_NEAR(g.offLimits[5], 20 + 0.15f + 2, 1e-4f);
}

TEST(NavigationMesh, IsCachedByItsGeometryAndRebuiltWhenThatChanges) {
    CacheDir cache;
    // Each call makes and destroys its own engine, so only the files on disk can carry a mesh from
    // one call to the next.
    auto load = [](const std::string& text) {
        PhysicsEngine h;
        h.loadSceneText(text);
        auto& nav = *h->system<NavigationSystem>();
        EXPECT_TRUE(nav.hasNavMesh());
        return nav.loadedFromCache();
    };
    EXPECT_FALSE(load(course()));
    EXPECT_TRUE(load(course()));
    // One more block changes the triangles and so the hash; the mesh cached for the plain course
    // must not be taken for this one.
    EXPECT_FALSE(load(course(R"(, {"name": "Block", "position": [20, 1, 20], "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]})")));
    // Without this check the loop below would pass on an empty folder.
    EXPECT_FALSE(std::filesystem::is_empty(cache.dir));
    for (auto& e : std::filesystem::directory_iterator(cache.dir)) EXPECT_EQ(e.path().extension(), ".bin");  // no leftovers
}

TEST(NavigationMesh, AnUnwritableCacheCostsARebuildAndNothingElse) {
    CacheDir cache;
    ::setenv("BC_CACHE_DIR", "/proc/no-such-place", 1);
    // The second run shows that the failed write of the first left nothing behind that counts as
    // cached.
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
        // Half a file still has its header, whose size field now promises more bytes than follow.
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
    // The same input must give the same hash every time, or no later run would find its cached
    // mesh.
    EXPECT_EQ(nav::hashInput(g, a), nav::hashInput(g, a));
    nav::BuildSettings wider = a;
    wider.agentRadius = 1.5f;
    EXPECT_NE(nav::hashInput(g, a), nav::hashInput(g, wider));
    nav::Geometry huge = g;  // 3 km across: the cells must grow to fit one tile
    for (float& v : huge.vertices) v *= 300;
    EXPECT_GT(nav::resolveSettings(huge, a).cellSize, a.cellSize);
    // Ground of ordinary size keeps the cell size it was given; only the huge one has it raised.
    EXPECT_EQ(nav::resolveSettings(g, a).cellSize, a.cellSize);
    nav::Geometry moved = g;
    // Index 3 is the x of the second vertex, so moving one corner by half a metre is enough for a
    // new hash.
    moved.vertices[3] = 10.5f;
    EXPECT_NE(nav::hashInput(g, a), nav::hashInput(moved, a));
}

namespace {

// A file that is missing reads as an empty string, so a comparison with the expected content fails
// instead of throwing.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One load of the course, with what it said on standard error.
struct Load {
    NavMeshSource source = NavMeshSource::None;
    std::uint64_t hash = 0;
    std::string err;
};
Load loadCourse() {
    Load r;
    // Capturing spans the engine's whole life, with its destruction inside the inner scope, so a
    // message written while it shuts down is kept too.
    testing::internal::CaptureStderr();
    {
        PhysicsEngine h;
        h.loadSceneText(course());
        auto& nav = *h->system<NavigationSystem>();
        r.source = nav.source();
        r.hash = nav.inputHash();
    }
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

}  // namespace

TEST(NavigationCache, LivesInTheUsersCacheFolder) {
    CacheDir cache;
    ::unsetenv("BC_CACHE_DIR");
    // The environment belongs to the whole process, so both variables are put back at the end. The
    // values are copied into strings because the pointers from getenv may not survive a later
    // setenv.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string xdgWas = xdg ? xdg : "";
    struct Case {
        const char* xdg;
        const char* home;
        std::filesystem::path dir;
    };
    const Case cases[] = {
        {"/x/cache", "/home/rider", "/x/cache/bikechase"},
        {nullptr, "/home/rider", "/home/rider/.cache/bikechase"},
        {"relative/cache", "/home/rider", "/home/rider/.cache/bikechase"},  // a relative one is ignored
        {nullptr, nullptr, ""},
    };
    // The checks in the loop are EXPECTs, which let a failed case run on to the lines that restore
    // the environment.
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_CACHE_HOME", c.xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(nav::cacheDirectory(), c.dir) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
    ::setenv("BC_CACHE_DIR", "/tests/own", 1);
    // The last case left neither other variable set, so the override works alone; its path is
    // taken as it stands, with no folder name added.
    EXPECT_EQ(nav::cacheDirectory(), "/tests/own");
    // By now the old pointer serves only to tell whether the variable was set; its value comes
    // from the copy.
    xdg ? ::setenv("XDG_CACHE_HOME", xdgWas.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

TEST(NavigationCache, IsMadePrivateAndItsFileTooAndNothingIsLeftBehind) {
    CacheDir cache;
    // Neither of the two levels exists yet, so the engine must create both, and each is checked
    // for its permissions.
    const auto dir = cache.dir / "made" / "here";
    ::setenv("BC_CACHE_DIR", dir.c_str(), 1);
    const Load built = loadCourse();
    ASSERT_EQ(built.source, NavMeshSource::Built) << built.err;
    using P = std::filesystem::perms;
    for (const auto& d : {cache.dir / "made", dir})
        EXPECT_EQ(std::filesystem::status(d).permissions() & P::all, P::owner_all) << d;
    const auto file = dir / nav::cacheFileName(built.hash);
    // Only the owner may read and write the file. The mask leaves out the special bits, such as
    // set-group-id, which a parent folder can pass on.
    EXPECT_EQ(std::filesystem::status(file).permissions() & P::all, P::owner_read | P::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary file left
    // The folder the engine made must also meet its own demands when it comes back to read.
    EXPECT_EQ(loadCourse().source, NavMeshSource::Cache);
}

// Another user's folder, or one others can write, could hold anything they planted: the mesh is
// built instead, nothing is written there, and the message says why.
TEST(NavigationCache, AFolderOfAnotherUserOrOpenToOthersIsRefused) {
    CacheDir cache;
    struct Case {
        const char* name;
        // Runs on an empty folder that already exists and turns it into the kind to be refused.
        std::function<void(const std::filesystem::path&)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"world-writable", [](const std::filesystem::path& d) { ::chmod(d.c_str(), 0777); }, "can be written by other users"},
        {"group-writable", [](const std::filesystem::path& d) { ::chmod(d.c_str(), 0770); }, "can be written by other users"},
        {"another owner", [](const std::filesystem::path& d) { ASSERT_EQ(::chown(d.c_str(), ::geteuid() + 4242, static_cast<gid_t>(-1)), 0); },
         "belongs to another user"},
        {"a link to one's own folder", [&](const std::filesystem::path& d) {
             std::filesystem::create_directories(cache.dir / "real");
             // The folder is still empty, so remove succeeds and frees its name for the link.
             std::filesystem::remove(d);
             std::filesystem::create_directory_symlink(cache.dir / "real", d);
         },
         "is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = cache.dir / c.name;
        std::filesystem::create_directories(dir);
        c.spoil(dir);
        ::setenv("BC_CACHE_DIR", dir.c_str(), 1);
        const Load r = loadCourse();
        EXPECT_EQ(r.source, NavMeshSource::Built);
        // Three things are looked for in the output: that nothing is cached, the reason, and which
        // folder it concerns.
        EXPECT_NE(r.err.find("navigation meshes not cached"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(dir.string()), std::string::npos) << r.err;
        // is_empty follows a link, so in the last case this looks into the folder the link leads
        // to.
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << "written into";
    }
}

// The names a file there could have had before it was written: the final one and the temporary
// one of old (the name with .tmp and the process id). A link at either must not be followed.
TEST(NavigationCache, ALinkPlantedAtAPredictableNameIsNotFollowed) {
    CacheDir cache;
    // The file name depends on the hash, so a first load is needed to learn it; the folder is then
    // emptied for the links.
    const std::uint64_t hash = loadCourse().hash;
    std::filesystem::remove_all(cache.dir);
    // The folder must be private, or it would be refused as a whole and the links in it never
    // looked at.
    std::filesystem::create_directories(cache.dir);
    ::chmod(cache.dir.c_str(), 0700);
    // Lies beside the cache folder, not in it, so the fixture's clean-up does not reach it and the
    // test removes it itself.
    const auto victim = cache.dir.parent_path() / ("bc-nav-victim-" + std::to_string(::getpid()));
    std::ofstream(victim) << "someone's file";
    const auto file = cache.dir / nav::cacheFileName(hash);
    std::filesystem::create_symlink(victim, file);
    std::filesystem::create_symlink(victim, file.string() + ".tmp" + std::to_string(::getpid()));
    const Load r = loadCourse();
    EXPECT_EQ(r.source, NavMeshSource::Built);
    // Writing through either link would have replaced this text.
    EXPECT_EQ(slurp(victim), "someone's file");
    // symlink_status looks at the name itself, so a link that leads to a regular file does not
    // pass.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));  // a fresh mesh of ours
    EXPECT_TRUE(std::filesystem::is_symlink(file.string() + ".damaged-1"));                // the link, kept
    EXPECT_NE(r.err.find("a symbolic link, not followed"), std::string::npos) << r.err;
    EXPECT_EQ(loadCourse().source, NavMeshSource::Cache);
    std::filesystem::remove(victim);
}

// A planted file with a right checksum whose polygon points past the vertices: refused before
// Detour sees it, moved aside (never deleted), with one message, and the mesh built again.
TEST(NavigationCache, AFileWithAnIndexOutOfRangeIsMovedAsideAndTheMeshRebuilt) {
    CacheDir cache;
    const std::uint64_t hash = loadCourse().hash;
    const auto file = cache.dir / nav::cacheFileName(hash);
    // Receives the tile alone, without the file's header, so the Detour structures start at its
    // first byte.
    std::vector<unsigned char> tile;
    std::string problem;
    ASSERT_EQ(nav::readNavMeshFile(file, hash, tile, problem), nav::FileStatus::Ok) << problem;
    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    dtPoly p;
    // Detour stores three floats, 12 bytes, for each vertex directly after its header, and then
    // the polygons: with 100 vertices the first one starts 1200 bytes behind the header.
    const std::size_t polyAt = sizeof h + 12u * h.vertCount;  // the header and vertices keep 4-byte alignment
    std::memcpy(&p, tile.data() + polyAt, sizeof p);
    // Still fits the 16-bit index, so the value is kept as written and can be looked for in the
    // message.
    p.verts[0] = 60000;
    std::memcpy(tile.data() + polyAt, &p, sizeof p);
    std::filesystem::remove(file);
    // Going through the engine's own writer gives the file a right header and checksum, so only a
    // look at the polygons can find fault with it.
    ASSERT_TRUE(nav::writeNavMeshFile(file, hash, tile, nav::WriteMode::Private));
    const std::string planted = slurp(file);
    const Load r = loadCourse();
    EXPECT_EQ(r.source, NavMeshSource::Built);
    // The file set aside must hold the same bytes as before, while a different, fresh one has
    // taken its name.
    EXPECT_EQ(slurp(file.string() + ".damaged-1"), planted);
    EXPECT_NE(slurp(file), planted);
    EXPECT_NE(r.err.find("vertex index 60000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("moved it to"), std::string::npos) << r.err;
    // The first and the last place where the words occur are the same, so they occur once.
    EXPECT_EQ(r.err.find("moved it to"), r.err.rfind("moved it to")) << "one message: " << r.err;
    EXPECT_EQ(loadCourse().source, NavMeshSource::Cache);
}

// Geometry that is flat, mirrored, empty or unsound: the builder makes a mesh where there is
// something to walk on and otherwise says why, and never crashes.
TEST(NavigationMesh, DegenerateGeometryIsBuiltOrRefusedWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> vertices;
        std::vector<int> triangles;
        const char* error;  // empty: a mesh comes out
    };
    // In the case wider than a float each vertex is finite, but the span from -3e38 to 3e38 is
    // 6e38, more than a float can hold. An index of 3 is the first one too many for three
    // vertices, numbered 0 to 2.
    const Case cases[] = {
        {"a floor", {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10}, {0, 2, 1, 0, 3, 2}, ""},
        {"a wall of no thickness alone", {0, 0, 0, 0, 3, 0, 0, 3, 10, 0, 0, 10}, {0, 1, 2, 0, 2, 3}, "nothing walkable"},
        {"a line", {0, 0, 0, 10, 0, 0, 5, 0, 0}, {0, 1, 2}, "nothing walkable"},
        {"a point", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}, "nothing walkable"},
        {"a vertex not a number", {0, 0, 0, 10, 0, 0, nan, 0, 10}, {0, 2, 1}, "not a finite number"},
        {"an infinite vertex", {0, 0, 0, 10, 0, 0, 0, 0, INFINITY}, {0, 2, 1}, "not a finite number"},
        {"wider than a float", {-3e38f, 0, 0, 3e38f, 0, 0, 0, 0, 10}, {0, 2, 1}, "too far across"},
        {"an index past the vertices", {0, 0, 0, 10, 0, 0, 0, 0, 10}, {0, 2, 3}, "names vertex 3 of 3"},
        {"a negative index", {0, 0, 0, 10, 0, 0, 0, 0, 10}, {0, -1, 1}, "names vertex -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav::Geometry g{c.vertices, c.triangles, {}};
        std::string error;
        // The result is not used; the call only has to get through bounds that are infinite, not
        // numbers or without any extent.
        nav::hashInput(g, {});  // resolves the settings from the same bounds
        std::vector<float> progress;
        const auto data = nav::buildNavMeshData(g, {}, error, [&](float f) { progress.push_back(f); });
        if (*c.error) {
            // An empty result is how the builder reports failure, with the reason in error.
            EXPECT_TRUE(data.empty());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_FALSE(data.empty()) << error;
            // The progress a build tells runs from 0 to 1 and never back; only a mesh reaches 1.
            ASSERT_GE(progress.size(), 2u);
            EXPECT_EQ(progress.back(), 1.0f);
        }
        ASSERT_FALSE(progress.empty());
        // Even geometry that is refused reports its start, so a caller that shows progress always
        // gets a first value.
        EXPECT_EQ(progress.front(), 0.0f);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        if (data.empty()) {
            EXPECT_LT(progress.back(), 1.0f);
        }
    }
}

// A collider as the physics sees it: a box of no height is a floor, one of no thickness a wall,
// a mirrored one the same box; one that is nothing at all adds no triangles.
TEST(NavigationMesh, CollidersOfNoOrNegativeExtentAreWhatThePhysicsMakesOfThem) {
    CacheDir cache;
    struct Case {
        const char* name;
        const char* objects;
        bool walkable;
        int triangles;
    };
    // A whole box has 12 triangles, two on each of six faces. With one extent at zero the four
    // faces along it lose their area and 4 triangles remain; with all at zero none do. The grid of
    // 4 gives 2 * 4 * 4 = 32.
    const Case cases[] = {
        {"a floor of no height", R"({"name": "Floor", "scale": [40, 0, 40], "components": [{"type": "BoxCollider"}]})", true, 4},
        {"a mirrored floor", R"({"name": "Floor", "scale": [40, -1, 40], "components": [{"type": "BoxCollider"}]})", true, 12},
        {"a floor of negative size", R"({"name": "Floor", "components": [{"type": "BoxCollider", "size": [-40, 1, 40]}]})", true, 12},
        {"a mirrored ground mesh", R"({"name": "Ground", "scale": [-40, 1, 40], "components": [{"type": "MeshCollider", "mesh": "grid:4"}]})", true, 32},
        {"a wall of no thickness, alone", R"({"name": "Wall", "scale": [0, 3, 40], "components": [{"type": "BoxCollider"}]})", false, 4},
        {"a box of nothing", R"({"name": "Dot", "scale": [0, 0, 0], "components": [{"type": "BoxCollider"}]})", false, 0},
        {"a sphere of no radius", R"({"name": "Dot", "components": [{"type": "SphereCollider", "radius": 0}]})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsEngine h;
        h.loadSceneText(scene(c.objects));
        EXPECT_EQ(static_cast<int>(NavigationSystem::collectGeometry(*h).triangles.size() / 3), c.triangles);
        // Keeps what the engine says about a scene with no walkable ground out of the test's own
        // output.
        testing::internal::CaptureStderr();
        const bool has = h->system<NavigationSystem>()->hasNavMesh();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(has, c.walkable);
        Vec3 on;
        if (c.walkable) {
            // The walkable grounds all reach 20 m from the origin, so this point lies well inside
            // each of them.
            EXPECT_TRUE(nearestNavPoint(*h, {5, 0, 5}, on));
        }
    }
}

TEST(NavigationMesh, AColliderOfNonFiniteSizeIsASceneErrorNamingIt) {
    CacheDir cache;
    PhysicsEngine h;
    // Both numbers are finite in the scene text; only their product, 3e38 * 2, overflows to
    // infinity, so the check has to look at the scaled size.
    h.loadSceneText(scene(R"({"name": "Ground", "scale": [40, 1, 40], "components": [{"type": "MeshCollider", "mesh": "grid:4"}]},
        {"name": "Slab", "scale": [3e38, 1, 1], "components": [{"type": "BoxCollider", "size": [2, 1, 1]}]})"));
    try {
        NavigationSystem::collectGeometry(*h);
        // Reached only if nothing was thrown; without it a collider that slipped through would let
        // the test pass.
        ADD_FAILURE() << "collected";
    } catch (const SceneError& e) {
        const std::string m = e.what();
        for (const char* s : {"object 'Slab'", "BoxCollider field 'size'", "not a finite number"})
            EXPECT_NE(m.find(s), std::string::npos) << m;
    }
}
