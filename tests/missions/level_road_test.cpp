// The road of one level, through the engine's own scene loads: menu, level 5, its two
// checkpoints, the unlock, the pursuers' stop, and on to level 6.
#include <gtest/gtest.h>

#include "ads/AdsController.h"
#include "missions/mission_rig.h"

using namespace bc;

namespace {

// Ends in a slash because the file names are appended to it directly. BC_SOURCE_DIR has to be
// defined by the build.
const std::string kFixtures = std::string(BC_SOURCE_DIR) + "/tests/missions/fixtures/scenes/";

class LevelRoad : public ::testing::Test {
protected:
    // Both scenes are copied before the engine is pointed at the assets, and the test loads them
    // by name later.
    void SetUp() override {
        test::registerForMissionTests();
        test::resetSharedFlags();
        assets.copySceneFrom(kFixtures + "main-menu.json");
        assets.copySceneFrom(kFixtures + "game-play.json");
        assets.use(e);
    }
    void TearDown() override { test::resetSharedFlags(); }

    // Looked up anew on each call because a scene load replaces the component, and a kept
    // reference would then dangle. Call it only while the play scene is loaded.
    MovePlayer& mission() { return *e->findObjectOfType<MovePlayer>(); }
    // Throws with the missing name, so a wrong fixture ends the test with a readable message
    // instead of a null dereference. It must find inactive objects too, since covers and
    // checkpoints are asked about while switched off.
    GameObject& object(const char* name) {
        GameObject* o = e->findByName(name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    // Needs all ten checkpoints to exist, as a destroyed one makes object() throw; so it is used
    // just after a load, before any entry.
    std::vector<int> activeCheckpoints() {
        std::vector<int> out;
        for (int i = 0; i < 10; ++i)
            if (object(("Checkpoint" + std::to_string(i)).c_str()).activeSelf()) out.push_back(i);
        return out;
    }
    int logCount(const std::string& text) {
        int n = 0;
        for (auto& l : e->log().lines()) n += l.text == text ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the engine goes first, while the assets it was
    // given still exist.
    test::TempAssets assets;
    test::HeadlessEngine e;
};

TEST_F(LevelRoad, FromTheMenuThroughLevelFiveToLevelSix) {
    e.settings->setInt("UnlockedLevelNumber", 5);
    e->loadSceneNow("Main Menu");
    e.run(1);
    // The pointer is kept to compare after the scene load: the same address shows that the
    // controller was carried over and not made again.
    AdsController* ads = AdsController::Recorded(*e);
    ASSERT_NE(ads, nullptr) << "the menu's InitializeAds made the controller";
    EXPECT_FALSE(object("Cover5").activeSelf());
    EXPECT_TRUE(object("Cover6").activeSelf());

    // 1. Level 5 is selected; "Game Play" loads 2.5 seconds later.
    object("Level5Button").getComponent<UIButton>()->press();
    EXPECT_EQ(e.settings->getInt("LevelNumber"), 5);
    // The wait gives up after 4 seconds. A load can be noticed only between frames, hence the
    // margin of one frame.
    const double loaded = test::secondsUntil(e, [&] { return e->sceneName() == "Game Play"; }, 4.0);
    EXPECT_NEAR(loaded, 2.5, test::kFrame);
    EXPECT_EQ(AdsController::Recorded(*e), ads) << "the controller outlived the menu";
    EXPECT_EQ(e.ads->banners.size(), 1u) << "and made its requests once";

    // 2. First frame: level 5, checkpoints 1 and 5; the pursuers hold.
    e.run(1);
    EXPECT_EQ(mission().level(), 5);
    EXPECT_EQ(activeCheckpoints(), (std::vector<int>{1, 5}));
    EXPECT_TRUE(MovePlayer::slow);
    e.runFor(5.5f);
    EXPECT_FALSE(MovePlayer::slow);
    EXPECT_EQ(object("Police1").getComponent<NavMeshAgent>()->speed, FollowPlayer::kChaseSpeed);

    // 3-4. The arrow leads to checkpoint 1; entering it turns the arrow to checkpoint 5.
    GameObject& arrow = object("Arrow");
    auto facing = [&](const char* target) {
        const Vec3 d = glm::normalize(object(target).transform().position() - arrow.transform().position());
        return glm::dot(arrow.transform().forward(), d) > 0.9999f;
    };
    EXPECT_TRUE(facing("Checkpoint1"));
    GameObject& bike = object("Bike");
    // The entry is handed straight to the mission, without physics. It only moves the stage on;
    // the next frame destroys the checkpoint and turns the arrow.
    mission().onTriggerEnter(object("Checkpoint1"));
    e.run(1);
    // Asked of the engine directly, because object() would throw for the destroyed checkpoint.
    EXPECT_EQ(e->findByName("Checkpoint1"), nullptr);
    EXPECT_TRUE(facing("Checkpoint5"));

    // 5. Checkpoint 5 completes the level; the first pursuer logs "Complete" and clears the flags.
    mission().onTriggerEnter(object("Checkpoint5"));
    e.run(1);
    EXPECT_EQ(e.settings->getInt("UnlockedLevelNumber"), 6);
    EXPECT_EQ(logCount("Complete"), 1);
    // The unlock, the pursuer's log line and the clearing all fall within that one frame, so the
    // flag reads false although the level has just been completed.
    EXPECT_FALSE(MovePlayer::levelCompleted);
    EXPECT_FALSE(MovePlayer::levelFailed);
    EXPECT_FALSE(FollowPlayer::steering());
    for (const char* car : {"Police1", "Police2", "Police3"}) {
        EXPECT_FALSE(object(car).getComponent<NavMeshAgent>()->enabled()) << car;
        EXPECT_FALSE(object(car).getComponent<BoxCollider>()->enabled()) << car;
    }
    // The completing frame has already run when this count starts, so the margin is half a frame
    // wider than for the scene loads.
    const double shown = test::secondsUntil(e, [&] { return object("LevelCompletePanel").activeSelf(); }, 6.0);
    EXPECT_NEAR(shown, 4.5, 1.5 * test::kFrame);
    EXPECT_TRUE(bike.getComponent<test::FakeBody>()->isKinematic());
    EXPECT_EQ(logCount("1"), 1);
    EXPECT_EQ(e->volume(), 0.0f);

    EXPECT_EQ(mission().level(), 5);
    // With two checkpoints the last entry makes the stage 3, and the step that completes the level
    // moves it on to 4.
    EXPECT_EQ(mission().stage(), 4);
    EXPECT_TRUE(mission().levelCompPanel->activeSelf());
    ASSERT_NE(AdsController::Recorded(*e), nullptr);
    EXPECT_FALSE(AdsController::Recorded(*e)->takeCalls().empty());

    // 6. Next level: "LevelNumber" 6, and "Game Play" again after 2.5 seconds.
    e.ads->takeActions();
    object("NextLevelButton").getComponent<UIButton>()->press();
    EXPECT_EQ(e.settings->getInt("LevelNumber"), 6);
    EXPECT_TRUE(MenuManager::activeLevelsPanel);
    // The scene has the same name before and after the reload, so the name cannot show the change.
    // The old bike's id no longer being found does, and the id stays usable when the reference
    // does not.
    const ObjectId oldBike = bike.id();
    const double again = test::secondsUntil(e, [&] { return e->find(oldBike) == nullptr; }, 4.0);
    EXPECT_NEAR(again, 2.5, test::kFrame);
    EXPECT_EQ(e->sceneName(), "Game Play");
    // The recorded actions were emptied just before the button was pressed, so this one was made
    // since then.
    EXPECT_NE(std::find(e.ads->actions().begin(), e.ads->actions().end(), "interstitial.create"),
              e.ads->actions().end());
    // The new scene needs its first frame before its level, checkpoints and sound are set up.
    e.run(1);
    EXPECT_EQ(mission().level(), 6);
    EXPECT_EQ(activeCheckpoints(), (std::vector<int>{2, 6}));
    EXPECT_TRUE(FollowPlayer::steering()) << "the new pursuers steer again";
    EXPECT_EQ(e->volume(), 1.0f) << "the play scene's start-up restores the sound";
}

}  // namespace
