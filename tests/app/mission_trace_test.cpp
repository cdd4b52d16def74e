/*
 * Checks the JSON snapshot that missionTrace takes of an engine, once with no mission in the scene
 * and once with a mission rig, play controls and changed flags. Both tests register the component
 * types and reset the shared flags before they build an engine, because flags such as
 * MenuManager::sound are static and would carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include "game/GamePlayManager.h"
#include "missions/mission_rig.h"
#include "app/mission_trace.h"

using namespace bc;

namespace {

TEST(MissionTrace, WithoutAMissionTheFieldsAreNullAndNoControllerIsMade) {
    test::registerForMissionTests();
    test::resetSharedFlags();
    test::HeadlessEngine e;
    const nlohmann::json t = missionTrace(*e);
    EXPECT_TRUE(t["levelNumber"].is_null());
    EXPECT_TRUE(t["first"].is_null());
    EXPECT_TRUE(t["temp"].is_null());
    EXPECT_TRUE(t["ads"].empty());
    // Asked after the trace, so it also shows that looking for ad calls did not make a controller.
    EXPECT_EQ(AdsController::Recorded(*e), nullptr);
    EXPECT_EQ(t["flags"]["flag"], true);
    EXPECT_EQ(t["flags"]["color"], nlohmann::json::array({0, 0, 0, 0}));
}

TEST(MissionTrace, ReadsTheMissionThePlayControlsTheFlagsAndTheAdCallsOnce) {
    test::registerForMissionTests();
    test::resetSharedFlags();
    test::HeadlessEngine e;
    e.settings->setInt("LevelNumber", 12);
    test::MissionRig rig(*e);
    auto& g = e->createObject("Controls").addComponent<GamePlayManager>();
    g.playerBody = &test::meshObject(*e, "body");
    g.tyreFront = &test::meshObject(*e, "front");
    g.tyreRear = &test::meshObject(*e, "rear");
    for (int i = 0; i < 4; ++i) g.camera.push_back(&e->createObject("view"));
    test::completeReferences(*e, g);
    e.run(1);
    // Two changes over four views leave the second one active, which objects.camera shows below.
    g.onChangeCamera();
    g.onChangeCamera();
    rig.enterTarget();
    MenuManager::sound = true;
    MovePlayer::levelFailed = true;

    const nlohmann::json t = missionTrace(*e);
    EXPECT_EQ(t["levelNumber"], 12);
    EXPECT_EQ(t["first"], 2);
    EXPECT_EQ(t["temp"], 3);
    EXPECT_EQ(t["objects"]["camera"], nlohmann::json::array({false, true, false, false}));
    EXPECT_EQ(t["objects"]["mainCamera"], true);
    EXPECT_EQ(t["objects"]["expCamera"], false);
    EXPECT_EQ(t["objects"]["gameOverPanel"], false);
    EXPECT_EQ(t["flags"]["sound"], true);
    EXPECT_EQ(t["flags"]["levelFailed"], true);
    EXPECT_EQ(t["flags"]["slow"], false);
    const auto firstFrame = nlohmann::json::array(
        {"RequestBanner", "RequestInterstitial", "RequestRewardBasedVideo", "video.initialize"});
    EXPECT_EQ(t["ads"], firstFrame);
    // No frame runs between the two traces, so an entry here would be one that the first trace
    // failed to take away.
    EXPECT_TRUE(missionTrace(*e)["ads"].empty()) << "only the calls since the previous trace";
    test::resetSharedFlags();
}

}  // namespace
