/*
 * Plays levels of the mission component on a test rig and checks which checkpoints stay alive,
 * where the arrow points and whether the level completes. A test writes the level number to the
 * settings before it builds the rig, and the first frame then sets the level up. An entry into a
 * checkpoint moves the stage on at once, while the step in the next frame destroys the checkpoint
 * just left, turns the arrow and completes the level. Entries therefore need a frame between them
 * unless a test means to skip a stage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "missions/mission_rig.h"

using namespace bc;

namespace {

// The level table as the game's design gives it, written out again so that the component's
// own table is checked against it.
const std::vector<int> kDesign[17] = {
    {},
    {1}, {2}, {3},
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, {2, 8}, {7, 9},
    {0, 6, 4}, {1, 9, 2}, {5, 3, 1}, {7, 6, 2}, {8, 4, 6}, {1, 5, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
};

// The mission's flags are static members of MovePlayer and outlive an engine, so they are cleared
// on both sides of a test; a level completed in one would otherwise still read as completed in the
// next.
class CheckpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerForMissionTests();
        test::resetSharedFlags();
    }
    void TearDown() override { test::resetSharedFlags(); }
};

// The dot product of two unit vectors is the cosine of the angle between them, so 0.9999 allows
// about 0.8 degrees of error. The two objects must not stand at the same point, as a zero vector
// has no direction.
bool facing(const GameObject& arrow, const GameObject& target) {
    const Vec3 want = glm::normalize(target.transform().position() - arrow.transform().position());
    return glm::dot(arrow.transform().forward(), want) > 0.9999f;
}

// The indices come out in ascending order, not in the order of the level's row.
std::vector<int> activeTargets(const test::MissionRig& rig) {
    std::vector<int> out;
    for (int i = 0; i < 10; ++i)
        if (rig.target(i)->alive() && rig.target(i)->activeSelf()) out.push_back(i);
    return out;
}

// Works on a copy, so the row keeps its riding order: level 10's {0, 6, 4} is compared as {0, 4,
// 6} but still ridden as written.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Counts the log lines that are exactly "1", which a completed level leaves once, some seconds
// after its last checkpoint.
int completions(Engine& e) {
    int n = 0;
    for (auto& l : e.log().lines()) n += l.text == "1" ? 1 : 0;
    return n;
}

TEST_F(CheckpointTest, EveryLevelActivatesItsRowAndIsLedThroughItInOrder) {
    for (int level = 1; level <= 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        test::resetSharedFlags();
        test::HeadlessEngine e;
        e.settings->setInt("LevelNumber", level);
        test::MissionRig rig(*e);
        e->setTimeScale(0.5f);  // left by a crash in the previous scene
        e.run(1);
        EXPECT_EQ(e->timeScale(), 1.0f);
        EXPECT_EQ(rig.mp->level(), level);
        const std::vector<int>& row = kDesign[level];
        const int n = static_cast<int>(row.size());
        EXPECT_EQ(activeTargets(rig), sorted(row));
        // Stage k leads to row[k - 1], and row[k - 2] is the checkpoint just left. In level 10,
        // one entry gives stage 2: checkpoint 0 is gone and the arrow points to 6.
        for (int k = 1; k <= n; ++k) {
            ASSERT_EQ(rig.mp->stage(), k);
            EXPECT_TRUE(facing(*rig.mp->arrow, *rig.target(row[k - 1]))) << "stage " << k;
            if (k >= 2) {
                EXPECT_FALSE(rig.target(row[k - 2])->alive()) << "stage " << k;
            }
            rig.enterTarget();
            e.run(1);
        }
        // The entry into the last one: the step moves past it and completes the level.
        EXPECT_EQ(rig.mp->stage(), n + 2);
        EXPECT_FALSE(rig.target(row[n - 1])->alive());
        EXPECT_TRUE(MovePlayer::levelCompleted);
        EXPECT_TRUE(activeTargets(rig).empty());
        const Quat kept = rig.mp->arrow->transform().rotation();
        rig.enterTarget();  // past the end: nothing more happens
        // Six seconds give the late completion line time to appear, so a count of 1 also shows
        // that the extra entry began no second completion.
        e.runFor(6.0f);
        EXPECT_EQ(completions(*e), 1);
        EXPECT_EQ(rig.mp->arrow->transform().rotation(), kept) << "the arrow keeps its last orientation";
    }
}

TEST_F(CheckpointTest, TheArrowFollowsItsCheckpointWhileTheBikeMoves) {
    test::HeadlessEngine e;
    e.settings->setInt("LevelNumber", 5);
    test::MissionRig rig(*e);
    rig.mp->arrow->transform().setParent(rig.bike, false);
    for (float x : {0.0f, 10.0f, -25.0f}) {
        rig.bike->transform().setPosition({x, 0, 5});
        e.run(1);
        EXPECT_TRUE(facing(*rig.mp->arrow, *rig.target(1))) << "bike at " << x;
        // A right axis at a right angle to up means that the arrow does not roll; it may still
        // tilt up or down towards its target.
        EXPECT_NEAR(glm::dot(rig.mp->arrow->transform().right(), kUp), 0.0f, 1e-5f) << "kept level";
    }
}

// Two entries before one step skip a stage: its destroy and aim never happen.
TEST_F(CheckpointTest, TwoEntriesInOneFrame) {
    struct Case {
        int level;
        int entriesBefore;  // single entries, each followed by a frame
        std::vector<int> survivors;  // of the row, after the double entry and a frame
        int aimedAt;                 // -1: the level completed
        bool completes;
    };
    // In the last row, three single entries clear 0, 1 and 2 and reach stage 4. The double entry
    // makes it 6, so the step destroys row[4] and aims at row[5], and checkpoint 3 is passed over.
    const Case cases[] = {
        {2, 0, {2}, -1, false},               // 1 -> 3 = N+2: the only checkpoint stays, never completed
        {5, 0, {1}, -1, true},                // 1 -> 3 = N+1: completes, checkpoint 1 is never destroyed
        {5, 1, {5}, -1, false},               // 2 -> 4 = N+2: N+1 skipped, never completed
        {12, 0, {5, 1}, 1, false},            // 1 -> 3: checkpoint 5 stays, the arrow turns to 1
        {16, 3, {3, 5, 6, 7, 8, 9}, 5, false},  // 4 -> 6: index 3 stays, the arrow leads to 5
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("level " + std::to_string(k.level) + " after " + std::to_string(k.entriesBefore));
        test::resetSharedFlags();
        test::HeadlessEngine e;
        e.settings->setInt("LevelNumber", k.level);
        test::MissionRig rig(*e);
        e.run(1);
        for (int i = 0; i < k.entriesBefore; ++i) {
            rig.enterTarget();
            e.run(1);
        }
        // No frame runs between these two, so a single step finds the stage already two higher.
        rig.enterTarget();
        rig.enterTarget();
        e.run(1);
        e.runFor(6.0f);
        std::vector<int> alive;
        for (int i : kDesign[k.level])
            if (rig.target(i)->alive()) alive.push_back(i);
        // Both lists follow the order of the level's row, so level 12 gives {5, 1} and not {1, 5}.
        EXPECT_EQ(alive, k.survivors);
        EXPECT_EQ(completions(*e), k.completes ? 1 : 0);
        if (k.aimedAt >= 0) {
            EXPECT_TRUE(facing(*rig.mp->arrow, *rig.target(k.aimedAt)));
        }
    }
}

TEST_F(CheckpointTest, ALevelOutsideTheTableSetsNothingUpAndNeverCompletes) {
    for (int level : {0, 17, -3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        test::HeadlessEngine e;
        if (level != 0) e.settings->setInt("LevelNumber", level);  // 0: the key is absent
        test::MissionRig rig(*e);
        const Quat before = rig.mp->arrow->transform().rotation();
        e.run(1);
        EXPECT_TRUE(activeTargets(rig).empty());
        // Twelve entries are more than the ten of the longest row, so a stage that counted up
        // unseen would have passed every possible end.
        for (int i = 0; i < 12; ++i) {
            rig.enterTarget();
            e.run(1);
        }
        e.runFor(6.0f);
        EXPECT_EQ(rig.mp->arrow->transform().rotation(), before);
        EXPECT_EQ(completions(*e), 0);
        EXPECT_FALSE(MovePlayer::levelCompleted);
    }
}

TEST_F(CheckpointTest, OnlyTargetAndSlideVolumesDoAnything) {
    test::HeadlessEngine e;
    e.settings->setInt("LevelNumber", 12);
    test::MissionRig rig(*e);
    e.run(1);
    // Tags are matched with their case: "target" does not count as a checkpoint.
    for (const char* tag : {"Untagged", "Finish", "target", "Player"}) rig.enter(tag);
    EXPECT_EQ(rig.mp->stage(), 1);
    EXPECT_EQ(e->timeScale(), 1.0f);
    rig.enter("Slide");
    EXPECT_EQ(rig.mp->stage(), 1) << "a slow-motion zone is not a checkpoint";
    EXPECT_EQ(e->timeScale(), 0.3f);
}

TEST_F(CheckpointTest, AnEntryAfterACrashStillAdvancesAndCompletes) {
    test::HeadlessEngine e;
    e.settings->setInt("LevelNumber", 1);
    test::MissionRig rig(*e);
    e.run(1);
    // The crash sets its flag within this call, whereas the completion waits for the step in the
    // next frame and so writes last.
    rig.touch("Water");
    EXPECT_TRUE(MovePlayer::levelFailed);
    rig.enterTarget();
    e.run(1);
    EXPECT_TRUE(MovePlayer::levelCompleted);
    EXPECT_FALSE(MovePlayer::levelFailed) << "the sequence started last wrote the flags";
}

TEST_F(CheckpointTest, AShortTargetListIsAnErrorNamingTheField) {
    test::HeadlessEngine e;
    e.settings->setInt("LevelNumber", 16);
    test::MissionRig rig(*e);
    // Level 16 uses indices 0 to 9, so a list of six lacks the last four, and the first frame must
    // report it.
    rig.mp->targets.resize(6);
    try {
        e.run(1);
        FAIL() << "expected an error";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("'targets'"), std::string::npos) << err.what();
    }
}

}  // namespace
