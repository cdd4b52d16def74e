// The autopilot's riding arithmetic, without an engine: routes, corner speeds and the
// controls it chooses in typical situations.
#include <gtest/gtest.h>

#include <cmath>

#include "app/autopilot/driver.h"
#include "app/autopilot/route.h"

namespace bc::autopilot {
namespace {

// North 100 m, then east 100 m.
Route ell() { return Route({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}}); }

TEST(AutopilotRoute, MeasuresProjectsAndInterpolates) {
    const Route r = ell();
    EXPECT_FLOAT_EQ(r.length(), 200);
    EXPECT_NEAR(r.project({3, 0, 40}), 40, 1e-4);
    EXPECT_NEAR(r.project({60, 0, 104}), 160, 1e-4);
    const Vec3 p = r.at(150);
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_NEAR(p.z, 100, 1e-4);
    EXPECT_NEAR(r.direction(150).x, 1, 1e-5);
    // Projection never goes back past `from`, so a route that folds back is ridden in order.
    const Route back({{0, 0, 0}, {0, 0, 50}, {0, 0, 0}});
    EXPECT_NEAR(back.project({0, 0, 20}, 60), 80, 1e-4);
}

TEST(AutopilotRoute, PointsAndHeadingsAtTheEndsOfEachSegment) {
    struct Case {
        float s;
        Vec3 at, heading;
    };
    const Vec3 north{0, 0, 1}, east{1, 0, 0}, corner{0, 0, 100}, end{100, 0, 100};
    // A route given a new path in place answers as a new route does.
    Route reused({{0, 0, 0}, {0, 0, 50}, {-40, 0, 50}, {-40, 0, 400}});
    reused.assign({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}});
    for (const Route& r : {ell(), reused}) {
        EXPECT_FLOAT_EQ(r.length(), 200);
        for (const Case c : {Case{-5, {0, 0, 0}, north}, Case{0, {0, 0, 0}, north}, Case{100, corner, east},
                             Case{99.5f, {0, 0, 99.5f}, north}, Case{200, end, east}, Case{250, end, east},
                             Case{std::nanf(""), end, east}}) {
            SCOPED_TRACE(c.s);
            EXPECT_EQ(r.at(c.s), c.at);
            EXPECT_EQ(r.direction(c.s), c.heading);
        }
    }
}

TEST(AutopilotRoute, HeightsAreDroppedAndRepeatedPointsMerged) {
    const Route r({{0, 5, 0}, {0, 5, 0}, {0, -3, 10}});
    ASSERT_EQ(r.points().size(), 2u);
    EXPECT_FLOAT_EQ(r.length(), 10);
    EXPECT_FLOAT_EQ(r.points()[1].y, 0);
}

TEST(AutopilotRoute, BendsCloseTogetherCountAsOneTurn) {
    // A street corner rounded by two 45 degree bends 7 m apart.
    const Route r({{0, 0, 0}, {0, 0, 100}, {5, 0, 105}, {100, 0, 105}});
    ASSERT_EQ(r.corners().size(), 2u);
    EXPECT_NEAR(r.corners()[0].turn, 90, 0.5);
    // A left and a right cancel: a jog is not a turn.
    const Route jog({{0, 0, 0}, {0, 0, 100}, {5, 0, 105}, {5, 0, 200}});
    EXPECT_NEAR(jog.corners()[0].turn, 0, 0.5);
}

TEST(AutopilotRoute, SignedAngleIsPositiveToTheRight) {
    EXPECT_NEAR(signedAngle({0, 0, 1}, {1, 0, 0}), 90, 1e-4);
    EXPECT_NEAR(signedAngle({0, 0, 1}, {-1, 0, 0}), -90, 1e-4);
    EXPECT_NEAR(std::fabs(signedAngle({0, 0, 1}, {0, 0, -1})), 180, 1e-4);
}

TEST(AutopilotRoute, KeepClearMovesCornersAwayFromTheInsideOfTheTurn) {
    // Turning right round a block whose corner is at (0, 100): move up and to the left.
    const auto moved = keepClear({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}}, 3);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_LT(moved[1].x, 0);
    EXPECT_GT(moved[1].z, 100);
    EXPECT_NEAR(std::hypot(moved[1].x, moved[1].z - 100), 3, 1e-4);
    // Ends stay; a short neighbouring segment limits the move to a third of it.
    EXPECT_EQ(moved[0], (Vec3{0, 0, 0}));
    const auto tight = keepClear({{0, 0, 0}, {0, 0, 100}, {3, 0, 100}}, 3);
    EXPECT_NEAR(std::hypot(tight[1].x, tight[1].z - 100), 1, 1e-4);
    // A slight bend moves less than the margin.
    const auto slight = keepClear({{0, 0, 0}, {0, 0, 100}, {10, 0, 200}}, 3);
    EXPECT_LT(std::hypot(slight[1].x, slight[1].z - 100), 1.0);
}

TEST(AutopilotRoute, CutInsideEndsThePathJustPastTheRegionsEdge) {
    // A region from z = 50 to 70 on the way north.
    auto region = [](Vec3 p) { return p.z >= 50 && p.z <= 70; };
    const auto cut = cutInside({{0, 0, 0}, {0, 0, 30}, {0, 0, 100}}, region, 3);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_NEAR(cut.back().z, 53, 0.51);
    // A path that never enters is kept.
    const std::vector<Vec3> past{{10, 0, 0}, {10, 0, 40}};
    EXPECT_EQ(cutInside(past, region, 3), past);
}

TEST(AutopilotRoute, KeepFromHazardsSidestepsWaterBesideTheWay) {
    // Water along x >= 3 from z = 40 to 60: a route up x = 0 moves left, to 5 m from it.
    auto water = [](Vec3 p, Vec3 dir) {
        if (dir.x > 0.5f && p.z >= 40 && p.z <= 60) return 3 - p.x;
        return 1e9f;
    };
    const auto moved = keepFromHazards({{0, 0, 0}, {0, 0, 100}}, 200, 4, 5, water);
    for (const Vec3& p : moved) {
        if (p.z >= 40 && p.z <= 60) EXPECT_NEAR(p.x, -2, 1e-4) << p.z;
        else EXPECT_NEAR(p.x, 0, 1e-4) << p.z;
    }
    EXPECT_EQ(moved.back(), (Vec3{0, 0, 100}));
    // Only `reach` metres are looked at; the rest of the path is kept as it was.
    const auto near = keepFromHazards({{0, 0, 0}, {0, 0, 100}}, 30, 4, 5, water);
    for (const Vec3& p : near) EXPECT_NEAR(p.x, 0, 1e-4);
    // Hazards on both sides: the middle.
    auto lane = [](Vec3, Vec3 dir) { return dir.x > 0 ? 2.0f : 4.0f; };
    EXPECT_NEAR(keepFromHazards({{0, 0, 0}, {0, 0, 20}}, 100, 4, 5, lane)[1].x, -1, 1e-4);
}

TEST(AutopilotRoute, CornerSpeedFallsWithTheTurn) {
    const SpeedLimits l{};
    struct Case { float turn, speed; } cases[] = {{0, l.top}, {5, l.top}, {90, l.quarter}, {180, l.hairpin}};
    for (auto c : cases) EXPECT_NEAR(cornerSpeed(c.turn, l), c.speed, 1e-4) << c.turn;
    EXPECT_GT(cornerSpeed(45, l), l.quarter);
    EXPECT_LT(cornerSpeed(45, l), l.top);
    EXPECT_GT(cornerSpeed(120, l), cornerSpeed(160, l));
}

TEST(AutopilotRoute, PlannedSpeedBrakesInTimeForTheCornerAndTheGoal) {
    SpeedLimits l{};
    l.top = 50;
    l.brake = 6;
    const Route r = ell();
    // 100 m before the corner (4 m of margin): v^2 = 12^2 + 2 * 6 * 96.
    EXPECT_NEAR(plannedSpeed(r, 0, l), std::sqrt(144.0f + 12 * 96), 1e-3);
    EXPECT_NEAR(plannedSpeed(r, 98, l), l.quarter, 1e-3);
    // Past the corner only the goal is ahead.
    EXPECT_NEAR(plannedSpeed(r, 110, l), std::min(50.0f, std::sqrt(144.0f + 12 * 90)), 1e-3);
    EXPECT_NEAR(plannedSpeed(r, 200, l), l.goalSpeed, 1e-3);
    // A long straight lets the bike run at its top speed.
    EXPECT_NEAR(plannedSpeed(Route({{0, 0, 0}, {0, 0, 2000}}), 0, l), l.top, 1e-3);
}

// A bike that brakes at 6 m/s^2 from the start (the rider assumes less until it has felt it).
DriverTuning tuned() {
    DriverTuning t;
    t.firstBrakeGuess = 6 / t.brakeShare;
    return t;
}

struct DriverFixture : ::testing::Test {
    Driver driver{tuned()};
    float progress = 0;
    Route straight{std::vector<Vec3>{{0, 0, 0}, {0, 0, 1000}}};
    BikeState at(Vec3 p, float speed, float t = 10) {
        BikeState b;
        b.position = p;
        b.speed = speed;
        b.along = speed;
        b.time = t;
        return b;
    }
};

TEST_F(DriverFixture, SteersTowardsTheRouteAndOpensTheThrottleOnAStraight) {
    // Left of the route: steer right, and the other way round.
    EXPECT_GT(driver.drive(at({-4, 0, 10}, 10), straight, progress, {}, {}).steer, 0.1f);
    progress = 0;
    EXPECT_LT(driver.drive(at({4, 0, 10}, 10), straight, progress, {}, {}).steer, -0.1f);
    progress = 0;
    const Controls c = driver.drive(at({0, 0, 10}, 10), straight, progress, {}, {});
    EXPECT_NEAR(c.steer, 0, 1e-3);
    EXPECT_FLOAT_EQ(c.throttle, 1);
    EXPECT_NEAR(progress, 10, 1e-3);
    // Near the target speed the throttle only asks for a wheel speed a little above it.
    progress = 0;
    const Controls near = driver.drive(at({0, 0, 10}, driver.tuning().limits.top - 1), straight, progress, {}, {});
    EXPECT_GT(near.throttle, 0.1f);
    EXPECT_LT(near.throttle, 1.0f);
}

TEST_F(DriverFixture, BrakesBeforeACornerCoastsThroughItAndBoostsOnlyToGatherSpeedOnAStraight) {
    const Route r = ell();
    const Controls fast = driver.drive(at({0, 0, 60}, 30), r, progress, {}, {});
    EXPECT_FLOAT_EQ(fast.throttle, -1);
    EXPECT_FALSE(fast.boost);
    // Too fast in the turn itself: no brakes, which would slide the tyres, and no drive.
    progress = 0;
    const Controls inTurn = driver.drive(at({0, 0, 98}, 20), r, progress, {}, {});
    EXPECT_GT(inTurn.steer, 0.4f);
    EXPECT_GT(inTurn.throttle, 0.0f);
    EXPECT_LT(inTurn.throttle, 0.05f);
    progress = 0;
    const Controls gathering = driver.drive(at({0, 0, 100}, 20), straight, progress, {}, {});
    EXPECT_TRUE(gathering.boost);
    // Too slow for the boost to work, or already at the speed wanted: none.
    progress = 0;
    EXPECT_FALSE(driver.drive(at({0, 0, 100}, 10), straight, progress, {}, {}).boost);
    progress = 0;
    EXPECT_FALSE(driver.drive(at({0, 0, 100}, driver.tuning().limits.top), straight, progress, {}, {}).boost);
}

TEST_F(DriverFixture, LearnsHowHardTheBikeBrakes) {
    Driver rider;  // no idea yet
    const float guess = rider.brakeEstimate();
    const Route r = ell();
    float p = 0;
    // Braking on the straight before the corner, losing 0.05 m/s each 1/60 s: 3 m/s^2.
    for (int i = 0; i < 200; ++i) rider.drive(at({0, 0, 20}, 40 - 0.05f * i, 10 + i / 60.0f), r, p, {}, {});
    EXPECT_NEAR(rider.brakeEstimate(), 3.0f, 0.1f);
    EXPECT_NE(guess, rider.brakeEstimate());
}

TEST_F(DriverFixture, AHazardAheadSlowsTheBikeAndTurnsItToTheFreerSide) {
    std::vector<Probe> probes = {{-20, 1e9f, 30}, {0, 12, 30}, {20, 6, 30}};
    const Controls c = driver.drive(at({0, 0, 10}, 20), straight, progress, {}, probes);
    // Slow enough to stop 5 m short of the hazard straight ahead.
    EXPECT_NEAR(driver.targetSpeed(), std::sqrt(2 * driver.tuning().limits.brake * (12 - 5)), 1e-3);
    EXPECT_LT(c.throttle, 0.05f);
    EXPECT_LT(c.steer, -0.3f);  // the right is blocked sooner: go left
}

TEST_F(DriverFixture, SwervesFromAPoliceCarComingHeadOn) {
    // A car 30 m ahead, slightly to the right, driving at the bike: pass it on the left.
    const std::vector<Mover> police = {{{1.5f, 0, 40}, {0, 0, -25}, 2.5f}};
    const Controls c = driver.drive(at({0, 0, 10}, 20), straight, progress, police, {});
    EXPECT_LT(c.steer, -0.3f);
    // With the left blocked by a hazard close by it keeps far less to the left.
    progress = 0;
    const std::vector<Probe> wall = {{-45, 6, 40}, {45, 1e9f, 40}};
    EXPECT_GT(driver.drive(at({0, 0, 10}, 20), straight, progress, police, wall).steer, c.steer + 0.2f);
    // One driving away is no threat.
    progress = 0;
    const std::vector<Mover> leaving = {{{1.5f, 0, 40}, {0, 0, 25}, 2.5f}};
    EXPECT_NEAR(driver.drive(at({0, 0, 10}, 20), straight, progress, leaving, {}).steer, 0, 0.05);
}

TEST_F(DriverFixture, PassesACarThatFollowsTheBikeOnTheSideAwayFromItAndKeepsToThatSide) {
    // 30 m ahead, on the left, swinging across to the right of the bike's way.
    const Mover crossing{{-3, 0, 40}, {8, 0, -20}, 2.5f};
    // Holding its course, it will be on the right: pass it on the left.
    EXPECT_LT(driver.drive(at({0, 0, 10}, 15), straight, progress, {crossing}, {}).steer, -0.1f);
    // Following the bike, it would turn back across: pass it on the right, where it is not now...
    Driver rider{driver.tuning()};
    Mover following = crossing;
    following.accel = 3;
    progress = 0;
    EXPECT_GT(rider.drive(at({0, 0, 10}, 15, 10), straight, progress, {following}, {}).steer, 0.1f);
    // ...and keep to that side as it comes over to the right after all.
    following.position = {1.5f, 0, 32};
    following.velocity = {-2, 0, -22};
    EXPECT_GT(rider.drive(at({0, 0, 11}, 15, 10.1f), straight, progress, {following}, {}).steer, 0.1f);
}

TEST_F(DriverFixture, BrakesWhenRollingBackwardsUnasked) {
    BikeState rolling = at({0, 0, 10}, 4);
    rolling.along = -4;
    const Controls c = driver.drive(rolling, straight, progress, {}, {});
    EXPECT_FLOAT_EQ(c.throttle, -1);
    EXPECT_FALSE(c.reverse);
}

TEST_F(DriverFixture, BacksOutAfterBeingStuck) {
    const BikeState stuck = at({0, 0, 10}, 0.1f, 10);
    EXPECT_FALSE(driver.drive(stuck, straight, progress, {}, {}).reverse);
    BikeState later = stuck;
    later.time = 10 + driver.tuning().stuckSeconds + 0.1f;
    EXPECT_FALSE(driver.drive(later, straight, progress, {}, {}).reverse);  // this call decides
    later.time += 0.1f;
    const Controls back = driver.drive(later, straight, progress, {}, {});
    EXPECT_TRUE(back.reverse);
    EXPECT_FLOAT_EQ(back.throttle, -1);
    later.time += driver.tuning().reverseSeconds;
    EXPECT_FALSE(driver.drive(later, straight, progress, {}, {}).reverse);
}

// Riding round beside the goal never gets there: the rider slows down and asks for a fresh
// plan, and the next time also backs off. Swinging both ways at a steady distance (a detour,
// a dodge) is not riding round.
TEST_F(DriverFixture, RecoversFromRidingRoundTheGoalButNotFromSwingingBothWays) {
    const Route in({{0, 0, -100}, {0, 0, 0}});
    struct Case {
        const char* name;
        bool circles;
    };
    for (const Case& k : {Case{"round a point beside the goal", true}, Case{"swinging both ways", false}}) {
        SCOPED_TRACE(k.name);
        Driver d{tuned()};
        float s = 0;
        int replans = 0;
        bool slowed = false, backed = false;
        for (float t = 0; t < 30; t += 0.05f) {
            BikeState b = at({0, 0, 0}, 10, t);
            if (k.circles) {
                // 15 m round (40, 0), 10 m/s, turning right: never nearer the goal than 25 m.
                const float a = t * 10 / 15;
                b.position = {40 - 15 * std::cos(a), 0, 15 * std::sin(a)};
                b.forward = {std::sin(a), 0, std::cos(a)};
            } else {
                const float a = 0.3f * std::sin(t), h = 1.4f * std::sin(2 * t);
                b.position = {50 * std::sin(a), 0, -50 * std::cos(a)};
                b.forward = {std::sin(h), 0, std::cos(h)};
            }
            const Controls c = d.drive(b, in, s, {}, {});
            replans += d.takeReplan() ? 1 : 0;
            slowed = slowed || (d.recovering(t) && d.targetSpeed() <= d.tuning().recoverSpeed);
            backed = backed || c.reverse;
        }
        EXPECT_EQ(d.recoveries() >= 2, k.circles);
        EXPECT_EQ(replans, d.recoveries());
        EXPECT_EQ(slowed, k.circles);
        EXPECT_EQ(backed, k.circles);
    }
}

}  // namespace
}  // namespace bc::autopilot
