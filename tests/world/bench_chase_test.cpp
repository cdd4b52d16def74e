// What the benchmarks add to a level: more pursuers placed on the mesh, the bare crowd beside
// the game's, and the mission looked up once a scene.
#include <gtest/gtest.h>

#include <vector>

#include "app/bare_crowd.h"
#include "app/extra_pursuers.h"
#include "app/mission_view.h"
#include "missions/FollowPlayer.h"
#include "platform/navigation.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

// Checks pursuer placement, the chase with its recorded crowd, and the mission lookup against real
// levels run in a World. The helpers gather every FollowPlayer in the engine's object order, so
// the scene's own pursuers are counted with the added ones. Placement is compared between separate
// worlds, while the chase and lookup tests each follow one world through its changes.
std::vector<const FollowPlayer*> pursuers(Engine& e) {
    std::vector<const FollowPlayer*> out;
    for (GameObject* o : e.objects())
        if (const auto* f = o->getComponent<FollowPlayer>()) out.push_back(f);
    return out;
}

// The positions are copied out because the world, and the pursuers with it, is gone when this
// returns.
std::vector<Vec3> placesAfterAdding(int total, int& added) {
    World w;
    w.startLevel(16);
    added = bench::addPursuers(w.engine, total);
    std::vector<Vec3> out;
    for (const FollowPlayer* f : pursuers(w.engine)) out.push_back(f->gameObject().transform().position());
    return out;
}

TEST(BenchChase, PursuersAreAddedOnTheMeshApartAndInTheSamePlacesEveryRun) {
    struct Case {
        int total, added;
    };
    // The total includes the three pursuers the scene already has: 10 adds 7, 30 adds 27, and a
    // total of 2 adds none and removes none.
    for (const Case c : {Case{2, 0}, Case{3, 0}, Case{10, 7}, Case{30, 27}}) {
        SCOPED_TRACE(c.total);
        int added = -1;
        const std::vector<Vec3> places = placesAfterAdding(c.total, added);
        EXPECT_EQ(added, c.added);
        ASSERT_EQ(places.size(), static_cast<std::size_t>(std::max(3, c.total)));
        // Each pair is measured once, on the ground plane only, so a difference in height cannot
        // pass for spacing.
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t j = i + 1; j < places.size(); ++j)
                EXPECT_GE(glm::distance(glm::vec2(places[i].x, places[i].z), glm::vec2(places[j].x, places[j].z)), 6.9f);
        int again = -1;
        // A second, fresh world must give exactly equal positions in the same order; there is no
        // tolerance.
        EXPECT_EQ(placesAfterAdding(c.total, again), places);
    }
}

TEST(BenchChase, AddedPursuersChaseTheBikeAndTheBareCrowdTakesThemAll) {
    World w;
    w.startLevel(16);
    ASSERT_EQ(bench::addPursuers(w.engine, 10), 7);
    std::vector<Vec3> before;
    for (const FollowPlayer* f : pursuers(w.engine)) {
        Vec3 on;
        EXPECT_TRUE(nearestNavPoint(w.engine, f->gameObject().transform().position(), on, 1.0f));
        EXPECT_EQ(f->player, &w.bikeObject());
        before.push_back(f->gameObject().transform().position());
    }
    // They hold still for the first 5 seconds, as the scene's do.
    w.runFor(7);
    const auto after = pursuers(w.engine);
    ASSERT_EQ(after.size(), before.size());
    // Matching by index relies on the object order staying the same during the run. Seven seconds
    // less the hold leaves about two in which to cover 5 m.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_GT(glm::distance(after[i]->gameObject().transform().position(), before[i]), 5.0f) << i;

    bench::BareCrowd crowd(w.engine);
    // The scene's three and the seven added.
    EXPECT_EQ(crowd.agentCount(), 10u);
    crowd.reserve(30);
    for (int f = 0; f < 30; ++f) {
        w.frame();
        crowd.record(w.engine.time().deltaTime);
    }
    EXPECT_EQ(crowd.recordedFrames(), 30u);
    EXPECT_GT(crowd.replay(), 0.0);
}

TEST(BenchChase, TheMissionIsFoundAgainAfterEachSceneLoadAndIsGoneWithItsObject) {
    World w;
    // One view is kept through every load below, so a mission remembered from an earlier scene
    // would show up here.
    const MissionView view(w.engine);
    EXPECT_EQ(view.mission(), nullptr);
    w.startLevel(1);
    ASSERT_NE(view.mission(), nullptr);
    EXPECT_EQ(view.mission(), w.findMission());
    EXPECT_EQ(view.outcome(), "");
    w.engine.loadSceneNow("Main Menu");
    EXPECT_EQ(view.mission(), nullptr);
    w.startLevel(2);
    EXPECT_EQ(view.mission(), w.findMission());
    // Switching the panel on by hand gives the outcome without riding the level.
    w.mission().levelCompPanel->setActive(true);
    EXPECT_EQ(view.outcome(), "complete");
    w.engine.destroy(&w.mission().gameObject());
    w.frame();
    EXPECT_EQ(view.mission(), nullptr);
    EXPECT_EQ(view.outcome(), "");
}

}  // namespace
}  // namespace bc::test
