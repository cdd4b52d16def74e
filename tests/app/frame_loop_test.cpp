// The one outer loop: the input's turn, then the pilot's, the engine's frame and the end of the
// frame, in that order every frame; a held loop stands the engine's time still but still ends
// the frame; a run stops on the frame its condition first holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "frontends/frame_loop.h"
#include "frontends/headless/headless_game.h"
#include "platform/settings.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

struct Journal {
    std::vector<std::string> turns;
};

struct MarksFrames : EngineSystem {
    Journal* journal;
    explicit MarksFrames(Journal* j) : journal(j) {}
    void beforeFrame(Engine&) override { journal->turns.push_back("frame"); }
};

struct MarksPilot : Pilot {
    Journal* journal;
    ScriptedInput* input = nullptr;
    explicit MarksPilot(Journal* j) : journal(j) {}
    void attach(EngineLoop&, ScriptedInput& in) override { input = &in; }
    void frame() override {
        journal->turns.push_back("pilot");
        input->pressKey(keys::Space);
    }
};

struct LoopCase {
    const char* name;
    bool held;
    std::vector<std::string> turns;  // of one frame
    long engineFrames;               // the engine's frames after it
};

TEST(FrameLoop, RunsItsTurnsInOrderAndAHeldLoopOnlyEndsTheFrame) {
    const LoopCase cases[] = {
        {"running", false, {"input", "pilot", "frame", "end"}, 1},
        {"held", true, {"input", "pilot", "end"}, 0},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeadlessEngine h;
        Journal j;
        h->addSystem(std::make_unique<MarksFrames>(&j));
        FrameLoop loop(*h, [&] {
            j.turns.push_back("end");
            // The pilot's press is there for the frame and gone after it.
            EXPECT_TRUE(h.input->keyDown(keys::Space));
            h.input->endFrame();
        });
        MarksPilot pilot(&j);
        loop.ride(pilot, *h.input);
        loop.setInput([&](float) { j.turns.push_back("input"); });
        loop.setHold([&] { return c.held; });
        const long before = h->time().frameCount;
        loop.frame(1.0f / 60.0f);
        EXPECT_EQ(j.turns, c.turns);
        EXPECT_EQ(h->time().frameCount - before, c.engineFrames);
        EXPECT_FALSE(h.input->keyDown(keys::Space));
        EXPECT_EQ(loop.frames(), 1);
    }
}

TEST(FrameLoop, RunStopsOnTheFrameItsConditionFirstHolds) {
    struct Case {
        long frames;
        long stopAt;  // 0: never
        long ran;
    };
    for (const Case c : {Case{10, 0, 10}, Case{10, 4, 4}, Case{10, 1, 1}, Case{3, 7, 3}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, stop at " << c.stopAt);
        test::HeadlessEngine h;
        FrameLoop loop(*h, [&] { h.input->endFrame(); });
        const long ran = loop.run(c.frames, 1.0f / 60.0f, [&] { return c.stopAt > 0 && loop.frames() >= c.stopAt; });
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(loop.frames(), c.ran);
        EXPECT_EQ(h->time().frameCount, c.ran);
    }
}

TEST(StartUp, StartsALevelThroughTheGamesOwnStartAndWarnsOfUnusableSettingsOnce) {
    HeadlessGame game(gameEntry(), {"", true});
    EXPECT_TRUE(game.warnings().empty());
    for (int level : {1, 7}) {
        game.startLevel(level);
        EXPECT_EQ(game.engine().sceneName(), "Game Play");
        EXPECT_EQ(game.engine().settings().getInt("LevelNumber"), level);
    }

    // A folder that is a file: the settings go to memory, and that is said once.
    const auto file = std::filesystem::temp_directory_path() / ("bc-startup-" + std::to_string(::getpid()));
    { std::ofstream(file) << "not a folder"; }
    HeadlessGame fallback(gameEntry(), {file.string(), false});
    std::filesystem::remove(file);
    ASSERT_EQ(fallback.warnings().size(), 1u);
    EXPECT_NE(fallback.warnings()[0].find("settings are kept in memory for this run"), std::string::npos)
        << fallback.warnings()[0];
    fallback.engine().settings().setInt("LevelNumber", 3);
    EXPECT_EQ(fallback.engine().settings().getInt("LevelNumber"), 3);
}

}  // namespace
}  // namespace bc
