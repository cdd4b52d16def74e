// The play screen's way-finding readout: what its texts say through a level, and which
// checkpoint shows its map marker and beacon.
#include <gtest/gtest.h>

#include <cmath>

#include "missions/MissionHud.h"
#include "missions/mission_rig.h"

using namespace bc;

namespace {

// GoogleTest builds a new fixture, and with it a new engine, for each test; the static mission
// flags are not renewed that way and need the explicit reset.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerForMissionTests();
        test::resetSharedFlags();
    }
    void TearDown() override { test::resetSharedFlags(); }

    // The rig's bike with a readout, its texts, and a hidden marker and beacon on each checkpoint
    // as the scene holds them.
    MissionHud& withHud(test::MissionRig& rig) {
        // The tests call this before they run a frame, so the readout has its texts, and the
        // checkpoints their markers and beacons, by the time the first update comes.
        MissionHud& hud = rig.bike->addComponent<MissionHud>();
        auto text = [&](const char* name) { return &e->createObject(name).addComponent<UIText>(); };
        hud.levelText = text("LevelText");
        hud.checkpointText = text("CheckpointText");
        hud.distanceText = text("DistanceText");
        hud.timeText = text("TimeText");
        // Both start switched off, so one that is found enabled later was switched on during play.
        for (GameObject* t : rig.mp->targets) {
            t->addComponent<MapMarker>().setEnabled(false);
            t->addComponent<Beacon>().setEnabled(false);
        }
        return hud;
    }
    // The checkpoints whose marker shows, and whose beacon does.
    static std::pair<std::vector<int>, std::vector<int>> shown(const test::MissionRig& rig) {
        // Destroyed checkpoints are passed over before their components are asked for, so both
        // lists name living checkpoints in ascending order.
        std::vector<int> marks, beacons;
        for (int i = 0; i < 10; ++i) {
            const GameObject* t = rig.target(i);
            if (!t->alive()) continue;
            if (t->getComponent<MapMarker>()->enabled()) marks.push_back(i);
            if (t->getComponent<Beacon>()->enabled()) beacons.push_back(i);
        }
        return {marks, beacons};
    }
    // Height is left out and the result is rounded to the nearest metre: an offset of (3, -4, 4)
    // gives "5 m", where the straight line would give 6.
    static std::string metres(const GameObject& from, const GameObject& to) {
        const Vec3 d = to.transform().position() - from.transform().position();
        return std::to_string(std::lround(std::hypot(d.x, d.z))) + " m";
    }

    test::HeadlessEngine e;
};

TEST_F(HudTest, TheReadoutFollowsALevelToItsEndAndOnlyTheNextCheckpointShows) {
    e.settings->setInt("LevelNumber", 12);  // checkpoints 5, 3, 1
    test::MissionRig rig(*e);
    MissionHud& hud = withHud(rig);
    const int order[] = {5, 3, 1};
    // Here k is the number of checkpoints already reached, so the text counts from 0 while the
    // stage counts from 1.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1));
        // Up on a ramp: the distance is measured along the ground.
        rig.bike->transform().setPosition({3.0f * k, 4, -7.0f * k});
        e.run(1);
        EXPECT_EQ(hud.levelText->text, "LEVEL 12");
        EXPECT_EQ(hud.checkpointText->text, "CHECKPOINT " + std::to_string(k) + " / 3");
        EXPECT_EQ(hud.distanceText->text, metres(*rig.bike, *rig.target(order[k])));
        EXPECT_EQ(shown(rig), (std::pair{std::vector{order[k]}, std::vector{order[k]}}));
        // The bike moves without entering anything, so only the distance has reason to change in
        // this frame.
        rig.bike->transform().setPosition({-12, 0, 9});
        e.run(1);
        EXPECT_EQ(hud.distanceText->text, metres(*rig.bike, *rig.target(order[k]))) << "it follows the bike";
        // No frame follows here: the entry is taken up by the first frame of the next round, or
        // after the last round by the one below the loop.
        rig.enterTarget();
    }
    e.run(1);
    EXPECT_EQ(hud.checkpointText->text, "CHECKPOINT 3 / 3");
    EXPECT_EQ(hud.distanceText->text, "") << "nothing is left to ride to";
    EXPECT_EQ(shown(rig), (std::pair{std::vector<int>{}, std::vector<int>{}}));
    // Taken after the frame that completed the level, so the three seconds that follow must leave
    // the text as it is.
    const std::string finished = hud.timeText->text;
    e.runFor(3);
    EXPECT_EQ(hud.timeText->text, finished) << "the clock stops at the last checkpoint";
}

TEST_F(HudTest, TheTimeIsGameTimeInMinutesSecondsAndTenths) {
    e.settings->setInt("LevelNumber", 1);
    test::MissionRig rig(*e);
    MissionHud& hud = withHud(rig);
    e.run(1);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the tenths open; they depend on the frames already run.
    EXPECT_EQ(hud.timeText->text.rfind("TIME 0:00.", 0), 0u) << hud.timeText->text;
    e.runFor(64.0f);
    EXPECT_EQ(hud.timeText->text.rfind("TIME 1:04.", 0), 0u) << hud.timeText->text;
    // At half speed, two real seconds are one second of the level's time.
    e->setTimeScale(0.5f);
    e.runFor(2.0f);
    // About 64 seconds plus 2 times 0.5 make 65, which reads 1:05; a clock on real time would show
    // 1:06.
    EXPECT_EQ(hud.timeText->text.rfind("TIME 1:05.", 0), 0u) << hud.timeText->text;
}

// 17 is the first number past the table. The level's number is still shown, but with no row there
// is nothing to count, measure or mark.
TEST_F(HudTest, ALevelOutsideTheTableShowsNoCheckpoint) {
    e.settings->setInt("LevelNumber", 17);
    test::MissionRig rig(*e);
    MissionHud& hud = withHud(rig);
    e.run(2);
    EXPECT_EQ(hud.levelText->text, "LEVEL 17");
    EXPECT_EQ(hud.checkpointText->text, "CHECKPOINT 0 / 0");
    EXPECT_EQ(hud.distanceText->text, "");
    EXPECT_EQ(shown(rig), (std::pair{std::vector<int>{}, std::vector<int>{}}));
}

TEST_F(HudTest, WithoutAMissionControllerBesideItTheErrorNamesTheObject) {
    GameObject& stray = e->createObject("Stray");
    MissionHud& hud = stray.addComponent<MissionHud>();
    try {
        // Called directly rather than through a frame, so the error can come from nothing but this
        // readout. Its text must name both the object and the component it lacks.
        hud.start();
        FAIL() << "no error";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("'Stray'"), std::string::npos) << err.what();
        EXPECT_NE(std::string(err.what()).find("MovePlayer"), std::string::npos) << err.what();
    }
}

}  // namespace
