// From a fresh settings store through the menu, level 1 and on to level 2, with the autopilot
// pressing the scene's buttons and riding the bike.
#include <gtest/gtest.h>

#include "ads/WatchVideo.h"
#include "game/MenuManager.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

// Level buttons whose lock cover is shown, by level.
std::vector<int> coveredLevels(World& w) {
    std::vector<int> out;
    for (int n = 2; n <= 16; ++n)
        if (w.object("Lock" + std::to_string(n)).activeInHierarchy()) out.push_back(n);
    return out;
}

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
}

TEST(Progress, FromAFreshStoreLevelOneIsPlayedAndLevelTwoOpensAndIsPlayedNext) {
    World w;
    ASSERT_FALSE(w.engine.settings().hasKey("UnlockedLevelNumber"));
    w.engine.loadSceneNow("Main Menu");
    w.frame();
    EXPECT_EQ(w.engine.settings().getInt("UnlockedLevelNumber"), 1);
    EXPECT_TRUE(w.object("PrivacyPanel").activeSelf());

    // The autopilot accepts the notice, opens the level list and picks level 1.
    w.withAutopilot();
    ASSERT_TRUE(w.runUntil([&] { return w.object("LevelsPage").activeInHierarchy(); }, 10)) << w.pilot.activity();
    EXPECT_EQ(coveredLevels(w), range(2, 16)) << "only level 1 is open";
    ASSERT_TRUE(w.runUntil([&] { return w.engine.sceneName() == "Game Play"; }, 30)) << w.pilot.activity();
    EXPECT_EQ(w.engine.settings().getString("PP").value_or(""), "Yes");
    EXPECT_EQ(w.engine.settings().getInt("LevelNumber"), 1);
    w.frame();
    EXPECT_EQ(w.mission().level(), 1);

    ASSERT_TRUE(w.runUntil([&] { return !w.outcome().empty(); }, 240)) << w.pilot.activity();
    ASSERT_EQ(w.outcome(), "complete");
    EXPECT_EQ(w.engine.settings().getInt("UnlockedLevelNumber"), 2);

    // The panel is left up long enough to be read, or to watch the ride again, before next level.
    ASSERT_TRUE(w.runUntil([&] { return w.object("LevelCompletePanel").activeInHierarchy(); }, 10));
    w.runFor(5);
    EXPECT_TRUE(w.object("LevelCompletePanel").activeInHierarchy()) << w.pilot.activity();
    EXPECT_EQ(w.engine.settings().getInt("LevelNumber"), 1) << "next level was pressed at once";

    // Next level, pressed on the level-complete panel, plays level 2.
    const ObjectId firstBike = w.bikeObject().id();
    ASSERT_TRUE(w.runUntil([&] { return w.findMission() && w.bikeObject().id() != firstBike; }, 20))
        << w.pilot.activity();
    EXPECT_EQ(w.engine.settings().getInt("LevelNumber"), 2);
    w.frame();
    EXPECT_EQ(w.mission().level(), 2);
    EXPECT_TRUE(w.mission().targets[2]->activeSelf());
    const Vec3 start = w.bikeObject().transform().position();
    w.runFor(8);
    EXPECT_GT(glm::distance(w.bikeObject().transform().position(), start), 25.0f)
        << "the autopilot rides the new scene's bike: " << w.pilot.activity();

    // Back in the menu, level 2 is open and level 3 is not.
    w.engine.loadSceneNow("Main Menu");
    ASSERT_TRUE(w.runUntil([&] { return w.object("LevelsPage").activeInHierarchy(); }, 10)) << w.pilot.activity();
    EXPECT_EQ(coveredLevels(w), range(3, 16));
}

TEST(Progress, TheShippedMenuOpensEachLevelWhenItIsReached) {
    for (int unlocked : {1, 14, 15, 16, 17}) {
        World w;
        w.engine.settings().setInt("UnlockedLevelNumber", unlocked);
        w.engine.loadSceneNow("Main Menu");
        w.frame();
        w.object("LevelsPage").setActive(true);
        EXPECT_EQ(coveredLevels(w), range(unlocked + 1, 16)) << "unlocked " << unlocked;
    }
}

// The game-over panel's video reward moves on to the next level; skipping the highest unlocked
// level must open the next one, or nothing completed after it would unlock anything.
TEST(Progress, ALevelSkippedByTheVideoUnlocksTheNextAsFinishingItWould) {
    struct Case {
        int unlocked, level;
        std::vector<int> afterEachSkip;  // "UnlockedLevelNumber" after skipping level, level + 1, ...
    };
    for (const Case& c : {Case{5, 5, {6, 7}}, Case{9, 5, {9, 9}}, Case{16, 16, {17}}}) {
        World w;
        w.engine.settings().setInt("UnlockedLevelNumber", c.unlocked);
        w.startLevel(c.level);
        for (std::size_t i = 0; i < c.afterEachSkip.size(); ++i) {
            w.frame();
            const int level = c.level + static_cast<int>(i);
            ASSERT_EQ(w.mission().level(), level);
            WatchVideo* watch = w.engine.findObjectOfType<WatchVideo>(false);
            ASSERT_NE(watch, nullptr);
            watch->HandleShowResult(ShowResult::Finished);
            EXPECT_EQ(w.engine.settings().getInt("UnlockedLevelNumber"), c.afterEachSkip[i])
                << "unlocked " << c.unlocked << ", skipping level " << level;
            EXPECT_EQ(w.engine.settings().getInt("LevelNumber"), level + 1);
            const ObjectId bike = w.bikeObject().id();
            ASSERT_TRUE(w.runUntil([&] { return w.findMission() && w.bikeObject().id() != bike; }, 10));
        }
    }
}

}  // namespace
}  // namespace bc::test
