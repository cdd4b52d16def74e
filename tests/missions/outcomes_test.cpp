/*
 * Drives the rig's bike into finish, water, slide and target volumes and checks how a run ends:
 * what the scene shows, when it shows it, and what is stored. The table of sequences gives
 * predicates with their due times; startSequence sets one off, and the timing test then polls the
 * predicates frame by frame against the real clock. The other tests cover the time line on the
 * panel, the unlock rule, repeated contacts and sequences that overlap. The outcome flags are
 * static and shared by the whole process, and reading the recorded ad calls empties the record, so
 * both must be cleared before a sequence is measured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "game/best_time.h"
#include "missions/mission_rig.h"

using namespace bc;
using Calls = std::vector<std::string>;

namespace {

// SetUp runs once per test body, while the flags outlive an engine. A test that builds several
// engines in a loop therefore has to reset them again for each one.
class OutcomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerForMissionTests();
        test::resetSharedFlags();
    }
    void TearDown() override { test::resetSharedFlags(); }
};

// Needs a list of at least four cars, since index 3 is read without a check. Each of the first
// three must have both its agent and its collider off; one left on makes the result false.
bool policeStopped(const test::MissionRig& rig) {
    for (int i = 0; i < 3; ++i) {
        GameObject* car = rig.mp->police[static_cast<std::size_t>(i)];
        if (car->getComponent<NavMeshAgent>()->enabled() || car->getComponent<BoxCollider>()->enabled()) return false;
    }
    // The fourth is left to its own pursuer.
    return rig.mp->police[3]->getComponent<NavMeshAgent>()->enabled();
}

// The crash draws the model near black, without a glow.
bool burnt(const GameObject& model) {
    // A model without a tint counts as not burnt, so the null check has to come before the colour
    // is read.
    const auto* tint = model.getComponent<MaterialTint>();
    return tint && tint->enabled() && tint->color.r < 0.15f && tint->color.g < 0.15f && tint->emission == 0;
}

// A point of a sequence: what must hold from then on, and when it first holds, in real seconds
// after the sequence started.
struct Milestone {
    const char* what;
    // Counted without any pause; the timing test adds the pause's length to the later ones.
    double at;
    // Polled once a frame until it first returns true and not again, so a predicate may use up
    // what it reads, as adAsked does.
    std::function<bool(Engine&, const test::MissionRig&)> holds;
};

enum class Sequence { GameOver, LevelComplete, Slow };

struct SequenceCase {
    const char* name;
    Sequence which;
    float scale;  // the scale the sequence runs at
    std::vector<Milestone> milestones;
};

// Takes the calls out of the record, so a second question in the same frame would find nothing. It
// is meant for one milestone per sequence.
bool adAsked(Engine& e) {
    auto* c = AdsController::Recorded(e);
    for (auto& call : c->takeCalls())
        if (call == "LevelPauseCompletePanel") return true;
    return false;
}

// The waits run on scaled time, while the table is in real seconds. The game-over panel at 5.0 s
// is 2.5 scaled seconds at 0.5, and the return from slow motion at 5.0 s is 1.5 scaled seconds at
// 0.3.
std::vector<SequenceCase> sequenceCases() {
    using R = const test::MissionRig&;
    return {
        {"WaitGameOver", Sequence::GameOver, 0.5f,
         {
             {"crash", 0,
              [](Engine& e, R r) {
                  // Everything here must be true in the same frame. The rig makes the player the
                  // first of the models, so the animator that plays the blast is the one that the
                  // next milestone expects to be off.
                  return MovePlayer::levelFailed && !MovePlayer::levelCompleted && r.mp->expCamera->activeSelf() &&
                         !r.mp->mainCamera->activeSelf() && r.mp->explosion->activeSelf() &&
                         !r.mp->gamePlayPanel->activeSelf() && r.crash->playCount() == 1 &&
                         r.mp->player->getComponent<Animator>()->enabled() &&
                         r.mp->models[0]->getComponent<Animator>()->getBool("Blast") &&
                         r.mp->models[1]->getComponent<Animator>()->getBool("Blast") && burnt(*r.mp->models[0]) &&
                         burnt(*r.mp->models[1]) && e.timeScale() == 0.5f && policeStopped(r);
              }},
             {"loading", 2.0,
              [](Engine& e, R r) {
                  return !r.mp->player->getComponent<Animator>()->enabled() && e.volume() == 0 &&
                         r.mp->loading->activeSelf();
              }},
             {"ad", 2.5, [](Engine& e, R) { return adAsked(e); }},
             {"panel", 5.0,
              [](Engine&, R r) { return r.mp->gameOverPanel->activeSelf() && !r.mp->loading->activeSelf(); }},
         }},
        {"WaitLevelComplete", Sequence::LevelComplete, 1.0f,
         {
             {"complete", 0,
              [](Engine& e, R r) {
                  // The timing test starts with level 5 as the highest unlocked, hence 6 here. The
                  // body must still be free at this point, because the freeze is a milestone of
                  // its own two seconds later. The best time is stored in whole milliseconds,
                  // rounded from the level time in seconds.
                  return MovePlayer::levelCompleted && !MovePlayer::levelFailed && r.mp->expCamera->activeSelf() &&
                         !r.mp->mainCamera->activeSelf() && !r.mp->gamePlayPanel->activeSelf() &&
                         e.settings().getInt("UnlockedLevelNumber") == 6 && policeStopped(r) &&
                         !r.body->isKinematic() && r.mp->levelTime() > 0 &&
                         e.settings().getInt("BestTime.5") == std::lround(r.mp->levelTime() * 1000) && r.mp->newBest();
              }},
             {"frozen", 2.0, [](Engine&, R r) { return r.body->isKinematic(); }},
             {"loading", 3.0, [](Engine& e, R r) { return e.volume() == 0 && r.mp->loading->activeSelf(); }},
             {"ad", 3.25, [](Engine& e, R) { return adAsked(e); }},
             {"panel", 4.5,
              [](Engine& e, R r) {
                  return r.mp->levelCompPanel->activeSelf() && !r.mp->loading->activeSelf() && e.log().contains("1");
              }},
         }},
        {"WaitforSlow", Sequence::Slow, 0.3f,
         {
             {"slow", 0,
              [](Engine& e, R r) {
                  return MovePlayer::slow && e.timeScale() == 0.3f && r.mp->expCamera->activeSelf() &&
                         !r.mp->mainCamera->activeSelf();
              }},
             {"back", 5.0,
              [](Engine& e, R r) {
                  return !MovePlayer::slow && e.timeScale() == 1.0f && r.mp->mainCamera->activeSelf() &&
                         !r.mp->expCamera->activeSelf();
              }},
         }},
    };
}

// Starts the sequence; returns once its first step has run.
void startSequence(Sequence s, test::HeadlessEngine& e, test::MissionRig& rig) {
    switch (s) {
        case Sequence::GameOver: rig.touch("Finish"); break;
        case Sequence::LevelComplete:
            // With LevelNumber at 5, as the callers set it, two target entries bring the
            // completion on the next frame.
            rig.enterTarget();
            rig.enterTarget();
            e.run(1);  // the step sees stage N+1
            break;
        case Sequence::Slow: rig.enter("Slide"); break;
    }
}

TEST_F(OutcomeTest, SequenceTimingsAtTheirTimeScalesWithAndWithoutAPauseInTheMiddle) {
    // The pause lasts from 1.0 to 2.5 s, so it falls inside a wait of every sequence.
    constexpr double kPauseAt = 1.0, kPause = 1.5;
    for (const SequenceCase& k : sequenceCases()) {
        for (bool paused : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (paused ? " with a pause" : ""));
            test::resetSharedFlags();
            test::HeadlessEngine e;
            // Level played and highest unlocked are equal, so completing the level raises the
            // second to 6.
            e.settings->setInt("LevelNumber", 5);
            e.settings->setInt("UnlockedLevelNumber", 5);
            test::MissionRig rig(*e);
            e.run(1);
            // Throws away the calls of the opening frame, so that the ad milestone can be met only
            // by the sequence itself.
            AdsController::Recorded(*e)->takeCalls();
            startSequence(k.which, e, rig);
            // Taken after the start, so the extra frame that the completion needs is not counted.
            const double t0 = e->time().realtimeSinceStartup;
            // A milestone that is not reached keeps -1 and fails the comparison below, as every
            // due time is zero or more.
            std::vector<double> seen(k.milestones.size(), -1);
            bool inPause = false, pauseDone = false;
            // Must outlast the latest due time: the game-over panel with a pause, 5.0 + 1.5 = 6.5
            // s.
            while (e->time().realtimeSinceStartup - t0 < 8.0) {
                const double t = e->time().realtimeSinceStartup - t0;
                // Looks before the frame runs, so the first pass sees the state right after the
                // start, at t = 0.
                for (std::size_t i = 0; i < k.milestones.size(); ++i)
                    if (seen[i] < 0 && k.milestones[i].holds(*e, rig)) seen[i] = t;
                if (paused && !inPause && !pauseDone && t >= kPauseAt) {
                    e->setTimeScale(0);
                    inPause = true;
                }
                if (inPause && t >= kPauseAt + kPause) {
                    // Back to the sequence's own scale and not to 1; at another scale the rest of
                    // the wait would take a different real time.
                    e->setTimeScale(k.scale);
                    inPause = false;
                    pauseDone = true;
                }
                e.run(1);
            }
            for (std::size_t i = 0; i < k.milestones.size(); ++i) {
                const Milestone& m = k.milestones[i];
                // A milestone due after the pause begins moves by its full length: loading at 2.0
                // s is expected at 3.5 s, while one due at 0 stays.
                const double want = m.at + (paused && m.at > kPauseAt ? kPause : 0.0);
                EXPECT_NEAR(seen[i], want, 1.5 * test::kFrame) << m.what;
            }
        }
    }
}

// The level-complete panel says the ride's time and the best, and "new best" only when it is.
TEST_F(OutcomeTest, TheCompletePanelShowsTheTimeTheBestAndWhetherItIsNew) {
    struct Case {
        std::optional<int> bestBefore;  // ms
        bool newBest;
    };
    // No stored time makes the first ride a best one, 1 ms cannot be beaten, and ten minutes is
    // beaten by the short ride below.
    for (const Case& k : {Case{std::nullopt, true}, Case{1, false}, Case{600000, true}}) {
        SCOPED_TRACE(k.bestBefore ? std::to_string(*k.bestBefore) : "none");
        test::resetSharedFlags();
        test::HeadlessEngine e;
        e.settings->setInt("LevelNumber", 5);
        if (k.bestBefore) e.settings->setInt("BestTime.5", *k.bestBefore);
        test::MissionRig rig(*e);
        // Half a second of riding, so the level time is above zero.
        e.run(30);
        startSequence(Sequence::LevelComplete, e, rig);
        // Past the panel, which is due 4.5 s after the completion.
        e.runFor(5);
        ASSERT_TRUE(rig.mp->levelCompPanel->activeSelf());
        const GameObject* line = e->findByName("LevelTimeText");
        ASSERT_TRUE(line && line->transform().parent() == rig.mp->levelCompPanel) << "no time on the panel";
        const std::string text = line->getComponent<UIText>()->text;
        // Rounded the same way as the stored best; cutting off the fraction could differ by a
        // millisecond.
        const int ms = static_cast<int>(std::lround(rig.mp->levelTime() * 1000));
        EXPECT_EQ(rig.mp->newBest(), k.newBest);
        EXPECT_EQ(e.settings->getInt("BestTime.5"), k.newBest ? ms : *k.bestBefore);
        const std::string best = formatRaceTime(k.newBest ? ms : *k.bestBefore);
        EXPECT_EQ(text, "TIME " + formatRaceTime(ms) + "   BEST " + best + (k.newBest ? "   NEW BEST!" : ""));
    }
}

// The level of the run is passed in separately from the stored LevelNumber. In {5, 5, 6, 2} the
// store says 2 by then, yet 5 was completed and was the highest, so 6 is written. A missing
// unlocked number counts as 0, which is why level 0 gives 1.
TEST(UnlockRule, OnlyCompletingTheHighestUnlockedLevelRaisesItByOne) {
    struct Case {
        int level;  // the level this run started
        std::optional<int> unlocked;
        std::optional<int> after;   // nullopt: nothing written
        std::optional<int> stored = std::nullopt;  // "LevelNumber" by then, as another copy of the game left it
    };
    const Case cases[] = {
        {5, 5, 6}, {5, 9, std::nullopt}, {16, 16, 17}, {3, 5, std::nullopt},
        {6, 5, std::nullopt}, {17, 17, 18}, {0, std::nullopt, 1},
        // Another copy chose another level meanwhile: neither lost nor skipped.
        {5, 5, 6, 2}, {5, 6, std::nullopt, 6},
    };
    for (const Case& k : cases) {
        MemorySettings s;
        s.setInt("LevelNumber", k.stored.value_or(k.level));
        if (k.unlocked) s.setInt("UnlockedLevelNumber", *k.unlocked);
        unlockNextLevel(s, k.level);
        // The value alone cannot tell a missing key from a stored 0, so the key's presence is
        // checked too.
        EXPECT_EQ(s.hasKey("UnlockedLevelNumber"), k.unlocked.has_value() || k.after.has_value());
        EXPECT_EQ(s.getInt("UnlockedLevelNumber"), k.after.value_or(k.unlocked.value_or(0)))
            << "level " << k.level << " unlocked " << k.unlocked.value_or(0) << " stored " << k.stored.value_or(k.level);
    }
}

TEST_F(OutcomeTest, OnlyFinishAndWaterContactsEndTheRun) {
    test::HeadlessEngine e;
    e.settings->setInt("LevelNumber", 5);
    test::MissionRig rig(*e);
    e.run(1);
    // The comparison is case-sensitive, so "finish" does nothing. Target and Slide act when
    // entered as volumes, not when touched.
    for (const char* tag : {"Untagged", "Target", "Slide", "street", "finish"}) rig.touch(tag);
    EXPECT_FALSE(MovePlayer::levelFailed);
    EXPECT_EQ(rig.crash->playCount(), 0);
    for (const char* tag : {"Finish", "Water"}) {
        // Cleared by hand so that each tag has to set it anew. The rig's cars carry no
        // FollowPlayer that would consume it.
        MovePlayer::levelFailed = false;
        rig.touch(tag);
        EXPECT_TRUE(MovePlayer::levelFailed) << tag;
    }
    EXPECT_EQ(rig.crash->playCount(), 2) << "no guard: each contact starts another sequence";
}

TEST_F(OutcomeTest, ASecondHazardContactRunsASecondSequence) {
    test::HeadlessEngine e;
    test::MissionRig rig(*e);
    e.run(1);
    // One object for both contacts, unlike touch, which creates a new one each time.
    GameObject& hazard = rig.tagged("Water");
    rig.mp->onCollisionEnter(hazard);
    e.runFor(1.0f);
    rig.mp->onCollisionEnter(hazard);
    EXPECT_EQ(e->timeScale(), 0.5f);
    int asks = 0;
    // The second sequence needs 5 s from its contact to its panel, so 7 s covers both. The record
    // is emptied every frame, so no request is counted twice.
    for (int f = 0; f < 60 * 7; ++f) {
        e.run(1);
        for (auto& c : AdsController::Recorded(*e)->takeCalls()) asks += c == "LevelPauseCompletePanel" ? 1 : 0;
    }
    EXPECT_EQ(rig.crash->playCount(), 2);
    EXPECT_EQ(asks, 2);
    EXPECT_TRUE(rig.mp->gameOverPanel->activeSelf());
}

// The crash does not cancel the slow sequence already running. When that one's wait is over it
// restores normal speed and the main camera, overriding what the crash had set.
TEST_F(OutcomeTest, ACrashInsideASlowZoneEndsSeenThroughTheMainCameraAtNormalSpeed) {
    test::HeadlessEngine e;
    test::MissionRig rig(*e);
    e.run(1);
    rig.enter("Slide");
    e.runFor(1.0f);
    rig.touch("Finish");
    EXPECT_EQ(e->timeScale(), 0.5f);
    // The slow sequence has 1.5 - 0.3 = 1.2 scaled seconds left: 2.4 s at 0.5.
    const double back = test::secondsUntil(e, [&] { return e->timeScale() == 1.0f; }, 4.0);
    EXPECT_NEAR(back, 2.4, 1.5 * test::kFrame);
    EXPECT_TRUE(rig.mp->mainCamera->activeSelf());
    EXPECT_FALSE(rig.mp->expCamera->activeSelf());
    EXPECT_FALSE(MovePlayer::slow);
}

// The sequences stop three pursuers: a shorter list is refused before the first frame.
TEST_F(OutcomeTest, AShortPursuerListIsAnErrorNamingTheField) {
    test::HeadlessEngine e;
    test::MissionRig rig(*e);
    // Done before the first frame, because the list is checked when that frame runs.
    rig.mp->police.resize(2);
    try {
        e.run(1);
        FAIL() << "expected an error";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("field 'police' has 2 entries, at least 3 are needed"), std::string::npos)
            << err.what();
    }
}

}  // namespace
