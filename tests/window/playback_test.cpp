// Watching a ride again: each speed runs its share of the recorded frames, none lost to rounding.
#include <gtest/gtest.h>

#include "frontends/window/playback.h"

namespace bc {
namespace {

TEST(Playback, EachSpeedRunsItsShareOfTheRecordedFrames) {
    for (float speed : kPlaybackSpeeds) {
        float owed = 0;
        long run = 0;
        int most = 0;
        for (int shown = 0; shown < 600; ++shown) {
            const int n = framesDue(speed, owed);
            run += n;
            most = std::max(most, n);
        }
        EXPECT_EQ(run, static_cast<long>(600 * speed)) << "at x" << speed;
        EXPECT_EQ(most, std::max(1, static_cast<int>(speed))) << "at x" << speed << ": frames bunched up";
    }
    EXPECT_EQ(kPlaybackSpeeds[kNormalSpeed], 1.0f);
}

}  // namespace
}  // namespace bc
