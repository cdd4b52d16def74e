#include <gtest/gtest.h>

#include "platform/mathf.h"

using namespace bc::mathf;

TEST(Mathf, ClampTestsTheLowerBoundFirst) {
    EXPECT_EQ(clamp(5, 10, 0), 10);  // lo > hi: lo wins
    EXPECT_EQ(clamp(-1, 0, 1), 0);
    EXPECT_EQ(clamp(2, 0, 1), 1);
    EXPECT_EQ(clamp(0.5f, 0, 1), 0.5f);
}

TEST(Mathf, LerpClampsT) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 0.5f), 5);
    EXPECT_FLOAT_EQ(lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
}

TEST(Mathf, MoveTowards) {
    EXPECT_FLOAT_EQ(moveTowards(0, 1, 0.07f), 0.07f);
    EXPECT_FLOAT_EQ(moveTowards(0.95f, 1, 0.07f), 1);
    EXPECT_FLOAT_EQ(moveTowards(0, -1, 0.1f), -0.1f);
}

TEST(Mathf, RepeatOfNegativeValues) {
    EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(repeat(-720, 360), 0);
}

TEST(Mathf, AngleLerpTakesTheShortWayAcrossZero) {
    struct Case {
        float a, b, t, want;
    };
    const Case cases[] = {
        {350, 10, 0.5f, 360},
        {10, 350, 0.5f, 0},
        {0, 90, 2, 90},  // t clamped
        // Exactly half a turn apart the difference stays +180 (only above 180 is it taken
        // the other way), whichever side b lies on.
        {0, 180, 0.5f, 90},
        {180, 0, 0.5f, 270},
        {90, -90, 1, 270},
        {-90, 90, 0.5f, 0},
        {0, 180.01f, 0.5f, -89.995f},  // just past half a turn: the other way
    };
    for (const Case& k : cases)
        EXPECT_NEAR(angleLerp(k.a, k.b, k.t), k.want, 1e-3f) << k.a << " to " << k.b << " at " << k.t;
}
