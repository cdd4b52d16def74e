// How a run ends on the real map: caught by the police, drowned in the river (over the quay); and the
// slow-motion zone on the river road.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/world_fixture.h"

namespace bc::test {
namespace {

float distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float nearestPolice(World& w) {
    float best = std::numeric_limits<float>::infinity();
    for (GameObject* p : w.mission().police) best = std::min(best, distance(p->transform().position(), w.bikeObject().transform().position()));
    return best;
}

TEST(Outcomes, ABikeStandingStillIsCaughtAndTheGameOverSequenceRuns) {
    World w;
    w.startLevel(1);
    const Vec3 start = w.bikeObject().transform().position();
    // The pursuers hold for 5 s, then come.
    ASSERT_TRUE(w.runUntil([&] { return MovePlayer::levelFailed || w.mission().explosion->activeSelf(); }, 60));
    EXPECT_GT(w.realSeconds, 5.0);
    EXPECT_LT(distance(w.bikeObject().transform().position(), start), 3.0f) << "the bike was to stand still";
    EXPECT_LT(nearestPolice(w), 6.0f) << "a police car, not something else, ended the run";
    EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.5f);
    EXPECT_TRUE(w.mission().expCamera->activeSelf());
    EXPECT_FALSE(w.mission().gamePlayPanel->activeSelf());
    // The rest of the sequence: 1 + 0.25 + 1.25 game seconds at half speed.
    ASSERT_TRUE(w.runUntil([&] { return w.outcome() == "gameover"; }, 10));
    EXPECT_TRUE(w.engine.log().contains("Complete"));
    EXPECT_FLOAT_EQ(w.engine.volume(), 0.0f);
    EXPECT_FALSE(w.mission().loading->activeSelf());
}

// The quay wall along the river road holds a rider who runs wide; the river beyond it still
// ends the run.
TEST(Outcomes, TheQuayWallHoldsARiderRunningWideAndTheRiverBeyondEndsTheRun) {
    World w;
    w.startLevel(1);
    // The start is on the river road facing north with the river to the right: bear into it.
    w.input.setAxis("Vertical", 1);
    w.input.setAxis("Horizontal", 0.25f);
    GameObject& river = w.object("River");
    GameObject& quay = w.object("QuayWall");
    bool atQuay = false;
    w.runUntil([&] {
        atQuay = atQuay || insideBox(quay, w.bikeObject().transform().position(), 2.0f);
        return w.mission().explosion->activeSelf();
    }, 4);
    EXPECT_TRUE(atQuay) << "the bike never reached the quay";
    EXPECT_FALSE(w.mission().explosion->activeSelf()) << "the run ended at the quay wall";
    EXPECT_LT(w.bikeObject().transform().position().x, quay.transform().position().x) << "the bike got past the wall";

    // Over the wall and into the water.
    const Vec3 water = river.transform().position();
    w.bikeObject().getComponent<RigidBody>()->movePosition({water.x, 1.5f, w.bikeObject().transform().position().z});
    ASSERT_TRUE(w.runUntil([&] { return w.mission().explosion->activeSelf(); }, 3)) << "the river did not end the run";
    EXPECT_LT(w.realSeconds, 8.0) << "the police were still holding";
    EXPECT_GT(nearestPolice(w), 15.0f);
    ASSERT_TRUE(w.runUntil([&] { return w.outcome() == "gameover"; }, 10));
}

TEST(Outcomes, ABikeFallingBelowTheMapEndsTheRunOnce) {
    World w;
    w.startLevel(1);
    w.runFor(0.5);
    const Vec3 at = w.bikeObject().transform().position();
    w.bikeObject().getComponent<RigidBody>()->movePosition({at.x, at.y - 200, at.z});
    ASSERT_TRUE(w.runUntil([&] { return w.mission().explosion->activeSelf(); }, 2))
        << "the fall went on, at y " << w.bikeObject().transform().position().y;
    EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.5f);
    EXPECT_LT(w.realSeconds, 5.0) << "the police were still holding";
    const long crashes = w.mission().crashSound->playCount();
    ASSERT_TRUE(w.runUntil([&] { return w.outcome() == "gameover"; }, 10));
    EXPECT_EQ(w.mission().crashSound->playCount(), crashes) << "one game over, not one a frame";
}

TEST(Outcomes, ASlowMotionZoneSlowsTheGameForFiveRealSeconds) {
    World w;
    w.startLevel(1);
    // Straight up the river road: the first slow-motion zone lies across it.
    w.input.setAxis("Vertical", 1);
    GameObject& zone = w.object("SlowZone_A");
    ASSERT_TRUE(zone.compareTag("Slide"));
    ASSERT_TRUE(w.runUntil([&] { return w.engine.timeScale() < 0.99f; }, 30));
    const double slowed = w.realSeconds;
    EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.3f);
    EXPECT_TRUE(insideBox(zone, w.bikeObject().transform().position(), 2.0f));
    EXPECT_TRUE(w.mission().expCamera->activeSelf());
    w.input.setAxis("Vertical", 0);
    ASSERT_TRUE(w.runUntil([&] { return w.engine.timeScale() > 0.99f; }, 10));
    EXPECT_NEAR(w.realSeconds - slowed, 5.0, 2.5 * World::kDt);
    EXPECT_TRUE(w.mission().mainCamera->activeSelf());
    EXPECT_FALSE(w.mission().explosion->activeSelf());
}

}  // namespace
}  // namespace bc::test
