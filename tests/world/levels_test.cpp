// The autopilot rides every level of the table to its end on the real map: each is a fair
// ride, and each checkpoint is reached in the table's order, by entering that checkpoint.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <vector>

#include "world/world_fixture.h"

namespace bc::test {
namespace {

struct LevelRun {
    int level;
    std::vector<int> order;  // the checkpoints, as indices into the mission's targets
};

const LevelRun kLevels[] = {
    {1, {1}}, {2, {2}}, {3, {3}}, {4, {0, 4}}, {5, {1, 5}}, {6, {2, 6}}, {7, {3, 7}}, {8, {2, 8}}, {9, {7, 9}},
    {10, {0, 6, 4}}, {11, {1, 9, 2}}, {12, {5, 3, 1}}, {13, {7, 6, 2}}, {14, {8, 4, 6}}, {15, {1, 5, 0}},
    {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

void PrintTo(const LevelRun& run, std::ostream* os) { *os << "level " << run.level; }

class Levels : public ::testing::TestWithParam<LevelRun> {};

TEST_P(Levels, TheAutopilotRidesTheLevelInTheTablesOrder) {
    const LevelRun& run = GetParam();
    World w;
    w.startLevel(run.level);
    w.withAutopilot();
    MovePlayer& mp = w.mission();
    const auto& targets = mp.targets;

    std::vector<int> reached;
    double completedAt = -1, completedReal = -1;
    const int last = static_cast<int>(run.order.size()) + 1;
    std::vector<bool> aliveBefore(targets.size());
    bool ended = false;
    while (!ended && w.realSeconds < 400) {
        for (std::size_t i = 0; i < targets.size(); ++i) aliveBefore[i] = targets[i]->alive();
        const int before = mp.stage();
        w.frame();
        const int after = mp.stage();
        if (before >= 1 && after > before) {
            // Which checkpoint is the bike in, of those there were when the stage rose?
            for (std::size_t i = 0; i < targets.size(); ++i)
                if (aliveBefore[i] && insideBox(*targets[i], w.bikeObject().transform().position(), 1.5f))
                    reached.push_back(static_cast<int>(i));
            if (after >= last && completedAt < 0) {
                completedAt = w.engine.time().timeSinceLevelLoad;
                completedReal = w.realSeconds;
            }
        }
        ended = !w.outcome().empty();
    }
    ASSERT_TRUE(ended) << "level " << run.level << ": " << w.pilot.activity();
    ASSERT_EQ(w.outcome(), "complete") << "level " << run.level << " at stage " << mp.stage() << ", "
                                       << w.pilot.activity();
    EXPECT_EQ(reached, run.order) << "level " << run.level;
    // A fair ride: half a minute to three minutes of game time to the last checkpoint.
    EXPECT_GE(completedAt, 30.0) << "level " << run.level;
    EXPECT_LE(completedAt, 180.0) << "level " << run.level;
    std::printf("[ level %2d ] %6.1f s of game time, %6.1f s of real time to the last checkpoint\n", run.level,
                completedAt, completedReal);
}

INSTANTIATE_TEST_SUITE_P(AllSixteen, Levels, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
}  // namespace bc::test
