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
    EXPECT_FLOAT_EQ(angleLerp(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(angleLerp(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(angleLerp(0, 90, 2), 90);  // t clamped
}
