/*
 * Checks how a police car holds, chases and stops. Control passes through static flags: a pursuer
 * sets MovePlayer::slow for its opening hold, takes its speed from that flag each frame, and
 * consumes the completed and failed flags. The tests write those flags or move the bike, run a
 * frame, and read the agent, the collider, the siren and the shared steering state. A change shows
 * only after a frame has run, and the flags must be reset between engines.
 */
#include <gtest/gtest.h>

#include "missions/mission_rig.h"

using namespace bc;

namespace {

class PursuerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerForMissionTests();
        test::resetSharedFlags();
        // The engine is a member, so it already exists here. The bike has to be made before
        // pursuer() is called, which stores the pointer.
        bike = &e->createObject("Bike");
        bike->transform().setPosition({3, 0, 4});
    }
    void TearDown() override { test::resetSharedFlags(); }

    // The references are filled in before any frame runs, so the component finds them on its first
    // update.
    FollowPlayer& pursuer(const std::string& name) {
        GameObject& car = test::policeCar(*e, name);
        auto& siren = car.addComponent<AudioSource>();
        auto& fp = car.addComponent<FollowPlayer>();
        fp.player = bike;
        fp.policeSiren = &siren;
        return fp;
    }
    static NavMeshAgent& agent(FollowPlayer& f) { return *f.gameObject().getComponent<NavMeshAgent>(); }
    static BoxCollider& box(FollowPlayer& f) { return *f.gameObject().getComponent<BoxCollider>(); }
    static AudioSource& siren(FollowPlayer& f) { return *f.policeSiren; }
    // A pursuer writes this line when it consumes an outcome, a failure as well as a completion,
    // so the count tells how many reacted.
    int completes() {
        int n = 0;
        for (auto& l : e->log().lines()) n += l.text == "Complete" ? 1 : 0;
        return n;
    }

    test::HeadlessEngine e;
    GameObject* bike = nullptr;
};

TEST_F(PursuerTest, HoldsForFiveSecondsThenSoundsItsSirenAndChases) {
    FollowPlayer& p = pursuer("Police1");
    e.run(1);
    EXPECT_TRUE(MovePlayer::slow);
    EXPECT_EQ(agent(p).speed, 0.0f);
    EXPECT_EQ(agent(p).destination(), bike->transform().position()) << "the destination follows while holding";
    const double go = test::secondsUntil(e, [&] { return !MovePlayer::slow; }, 6.0);
    EXPECT_NEAR(go, 5.0, test::kFrame);
    EXPECT_EQ(siren(p).playCount(), 1);
    // The flag has just been cleared; the chase speed is checked one frame later, when the pursuer
    // has had a further update.
    e.run(1);
    EXPECT_EQ(agent(p).speed, FollowPlayer::kChaseSpeed);
    bike->transform().setPosition({-20, 0, 7});
    e.run(1);
    EXPECT_EQ(agent(p).destination(), Vec3(-20, 0, 7));
    e.runFor(5.0f);
    EXPECT_EQ(siren(p).playCount(), 1) << "once";
}

TEST_F(PursuerTest, PursuerStatesFrameByFrame) {
    FollowPlayer& p = pursuer("Police1");
    e.run(1);
    // Runs past the five-second hold, so that its end cannot clear the slow flag in the middle of
    // the steps.
    e.runFor(5.1f);
    struct Step {
        const char* state;
        bool slow, completed, failed;
        float speed;
        bool agentOn, steering;
    };
    // The rows build on each other. Once the completion has stopped the car, its agent, collider
    // and steering stay off, while the speed goes on following the slow flag: 0 when set, 25 when
    // not.
    const Step steps[] = {
        {"chasing", false, false, false, 25, true, true},
        {"slowed", true, false, false, 0, true, true},
        {"chasing again", false, false, false, 25, true, true},
        {"stopped by a completion", false, true, false, 25, false, false},
        {"stopped, slowed", true, false, false, 0, false, false},
        {"stopped, chasing speed", false, false, false, 25, false, false},
    };
    for (const Step& s : steps) {
        MovePlayer::slow = s.slow;
        // Set but not cleared here: the pursuer has to clear it, and the last check of the step
        // depends on that.
        if (s.completed) MovePlayer::levelCompleted = true;
        if (s.failed) MovePlayer::levelFailed = true;
        e.run(1);
        EXPECT_EQ(agent(p).speed, s.speed) << s.state;
        EXPECT_EQ(agent(p).enabled(), s.agentOn) << s.state;
        EXPECT_EQ(box(p).enabled(), s.agentOn) << s.state;
        EXPECT_EQ(FollowPlayer::steering(), s.steering) << s.state;
        EXPECT_FALSE(MovePlayer::levelCompleted || MovePlayer::levelFailed) << s.state << ": consumed";
    }
    EXPECT_EQ(completes(), 1);
}

// The first car to update clears the flag, so the others do not see it and keep their agents and
// colliders. Steering is shared by all pursuers, so they still get no new destination.
TEST_F(PursuerTest, TheFirstToSeeAnOutcomeStopsItselfAndNoPursuerSteersAfterwards) {
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "failed" : "completed");
        test::resetSharedFlags();
        test::HeadlessEngine h;
        GameObject& b = h->createObject("Bike");
        std::vector<FollowPlayer*> cars;
        for (int i = 0; i < 3; ++i) {
            GameObject& car = test::policeCar(*h, "Police" + std::to_string(i));
            auto& fp = car.addComponent<FollowPlayer>();
            fp.player = &b;
            fp.policeSiren = &car.addComponent<AudioSource>();
            cars.push_back(&fp);
        }
        h.run(1);
        (failed ? MovePlayer::levelFailed : MovePlayer::levelCompleted) = true;
        h.run(1);
        // Read after the frame that consumed the outcome. The bike then moves away, so a car that
        // still steered would raise the version.
        const auto before1 = agent(*cars[1]).destinationVersion();
        b.transform().setPosition({50, 0, 50});
        h.run(3);
        EXPECT_FALSE(agent(*cars[0]).enabled());
        EXPECT_FALSE(box(*cars[0]).enabled());
        EXPECT_TRUE(agent(*cars[1]).enabled()) << "the others drive on";
        EXPECT_TRUE(box(*cars[2]).enabled());
        EXPECT_EQ(agent(*cars[1]).destinationVersion(), before1) << "no destination any more";
        int lines = 0;
        for (auto& l : h->log().lines()) lines += l.text == "Complete" ? 1 : 0;
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(PursuerTest, AnOutcomeLeftByThePreviousSceneStopsTheFirstPursuerAtOnce) {
    MovePlayer::levelCompleted = true;
    FollowPlayer& p = pursuer("Police1");
    FollowPlayer& q = pursuer("Police2");
    e.run(1);
    EXPECT_FALSE(agent(p).enabled());
    EXPECT_TRUE(agent(q).enabled());
    // The first car had already turned the shared steering off within this frame.
    EXPECT_FALSE(agent(q).hasDestination()) << "flag already cleared when the second ran";
    EXPECT_EQ(completes(), 1);
}

TEST_F(PursuerTest, ASlowZoneEndingDuringTheHoldStartsTheChaseEarlyAndTheSirenStillWaits) {
    FollowPlayer& p = pursuer("Police1");
    e.run(1);
    e.runFor(2.0f);
    // Speed depends on the flag and the siren on the hold's own wait, so clearing the flag after
    // two seconds brings forward the chase alone.
    MovePlayer::slow = false;  // as the end of a slow-motion zone does
    e.run(1);
    EXPECT_EQ(agent(p).speed, FollowPlayer::kChaseSpeed);
    EXPECT_EQ(siren(p).playCount(), 0);
    test::secondsUntil(e, [&] { return siren(p).playCount() == 1; }, 4.0);
    // The hold starts in the first frame, which is why one frame is added to its five seconds.
    EXPECT_NEAR(e->time().time, 5.0 + test::kFrame, 1.5 * test::kFrame);
}

TEST_F(PursuerTest, APauseStretchesTheHold) {
    FollowPlayer& p = pursuer("Police1");
    e.run(1);
    e.runFor(1.0f);
    e->setTimeScale(0);
    e.runFor(3.0f);
    EXPECT_TRUE(MovePlayer::slow);
    e->setTimeScale(1);
    // The hold counts scaled time: one second had passed, the three paused ones add nothing, and
    // four remain.
    const double rest = test::secondsUntil(e, [&] { return siren(p).playCount() == 1; }, 6.0);
    EXPECT_NEAR(rest, 4.0, 1.5 * test::kFrame);
}

TEST_F(PursuerTest, ADestinationGivenToADisabledAgentIsIgnored) {
    FollowPlayer& p = pursuer("Police1");
    e.run(1);
    agent(p).setEnabled(false);  // as the level's end does for the first three
    // Steering is still on, so the pursuer keeps offering the bike's position; an unchanged
    // version shows that the agent did not take it.
    const auto v = agent(p).destinationVersion();
    e.run(1);
    EXPECT_EQ(agent(p).destinationVersion(), v);
    EXPECT_EQ(agent(p).speed, 0.0f) << "the speed is still set";
}

}  // namespace
