// The gearbox: manual transitions with their delays, the automatic selection and the keys.
#include <gtest/gtest.h>

#include "bike_rig.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

namespace {

// The callback given to BikeRig switches the automatic selection off, so ShiftUp and ShiftDown
// take the path that has a separate neutral position.
BikeRig manualBike() {
    return BikeRig([](BikeRig& r) { r.bike->bikeSetting.automaticGear = false; });
}

// Moves the clock without running a step, so two shift calls can be a chosen time apart with no
// drive step or key polling in between.
void setClock(BikeRig& r, double t) { r.h->time().timeSinceLevelLoad = t; }

enum class Op { Up, Down };

}  // namespace

TEST(ManualGearbox, EveryTransition) {
    struct Case {
        const char* name;
        int gear;
        bool neutral;
        Op op;
        int gearAfter;
        bool neutralAfter;
        bool accepted;
    };
    // Index 0 stands for both reverse and neutral, and only the NeutralGear flag tells them apart.
    // Going up from reverse therefore takes two changes to reach first: 0 without the flag, 0 with
    // it, then 1 without it.
    const Case cases[] = {
        {"reverse up to neutral", 0, false, Op::Up, 0, true, true},
        {"neutral up to first", 0, true, Op::Up, 1, false, true},
        {"first up to second", 1, false, Op::Up, 2, false, true},
        {"fourth up to top", 4, false, Op::Up, 5, false, true},
        {"top up is rejected", 5, false, Op::Up, 5, false, false},
        {"top down to fourth", 5, false, Op::Down, 4, false, true},
        {"second down to first", 2, false, Op::Down, 1, false, true},
        {"first down to neutral", 1, false, Op::Down, 0, true, true},
        {"neutral down to reverse", 0, true, Op::Down, 0, false, true},
        {"reverse down is rejected", 0, false, Op::Down, 0, false, false},
        // Not a position the box reaches by itself: accepted, but nothing moves.
        {"first with neutral set down", 1, true, Op::Down, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bike for each case, so the play count and the stored delay start from 0 and a
        // rejected shift can be seen to leave them there.
        BikeRig r = manualBike();
        r.bike->currentGear = c.gear;
        r.bike->NeutralGear = c.neutral;
        // Any time above 0 will do: it lets an accepted shift's stored time be told from the
        // untouched 0 of a rejected one.
        setClock(r, 10);
        c.op == Op::Up ? r.bike->ShiftUp() : r.bike->ShiftDown();
        EXPECT_EQ(r.bike->currentGear, c.gearAfter);
        EXPECT_EQ(r.bike->NeutralGear, c.neutralAfter);
        EXPECT_EQ(r.gear->playCount(), c.accepted ? 1 : 0);
        const float delay = c.op == Op::Up ? 1.0f : 0.1f;
        // The stored delay is the clock time from which the next change is allowed, not a length:
        // at time 10 it becomes 11 after an up-shift and 10.1 after a down-shift.
        EXPECT_FLOAT_EQ(A::shiftDelay(*r.bike), c.accepted ? 10 + delay : 0);
        // The direction of the last accepted change is kept too: 1 for up, 2 for down, 0 while
        // there has been none.
        EXPECT_EQ(A::shiftTime(*r.bike), c.accepted ? (c.op == Op::Up ? 1 : 2) : 0);
    }
}

TEST(AutomaticGearbox, StepsOneIndexBetweenReverseAndTop) {
    struct Case { int gear; Op op; int gearAfter; bool accepted; };
    // With the automatic selection there is no neutral stop: 0 goes straight to 1 and 1 straight
    // to 0, and the flag stays false in each case.
    const Case cases[] = {{0, Op::Up, 1, true}, {4, Op::Up, 5, true}, {5, Op::Up, 5, false},
                          {1, Op::Down, 0, true}, {0, Op::Down, 0, false}, {3, Op::Down, 2, true}};
    for (const Case& c : cases) {
        BikeRig r;
        r.bike->currentGear = c.gear;
        setClock(r, 3);
        c.op == Op::Up ? r.bike->ShiftUp() : r.bike->ShiftDown();
        EXPECT_EQ(r.bike->currentGear, c.gearAfter) << c.gear;
        EXPECT_FALSE(r.bike->NeutralGear);
        EXPECT_EQ(r.gear->playCount(), c.accepted ? 1 : 0);
    }
}

TEST(Gearbox, DelaysAfterAnAcceptedChange) {
    struct Case { Op first; Op second; double gap; bool secondAccepted; };
    // The first change sets the wait, whatever the second one is. An up-shift at 20 blocks both
    // directions until 21, so a gap of 0.99 fails and 1.0 passes; after a down-shift 0.1 is
    // enough, even for going up.
    const Case cases[] = {
        {Op::Up, Op::Up, 0.5, false},
        {Op::Up, Op::Up, 1.0, true},
        {Op::Up, Op::Down, 0.0, false},  // both keys in one frame
        {Op::Up, Op::Down, 0.99, false},
        {Op::Down, Op::Down, 0.05, false},
        {Op::Down, Op::Down, 0.1, true},
        {Op::Down, Op::Up, 0.1, true},
    };
    for (const Case& c : cases) {
        BikeRig r;
        // From 2 there is room for two changes either way, up to 4 or down to 0, so only the delay
        // can reject the second one.
        r.bike->currentGear = 2;
        setClock(r, 20);
        c.first == Op::Up ? r.bike->ShiftUp() : r.bike->ShiftDown();
        const int gearAfterFirst = r.bike->currentGear;
        setClock(r, 20 + c.gap);
        c.second == Op::Up ? r.bike->ShiftUp() : r.bike->ShiftDown();
        // The count covers both calls: the first change has already played the sound once.
        EXPECT_EQ(r.gear->playCount(), c.secondAccepted ? 2 : 1) << c.gap;
        EXPECT_EQ(r.bike->currentGear == gearAfterFirst, !c.secondAccepted) << c.gap;
    }
}

TEST(Gearbox, ShorterGearListHasALowerTop) {
    // Four entries give the indices 0 to 3, so the top follows the length of the list and 3 cannot
    // go up.
    BikeRig r([](BikeRig& r) { r.bike->bikeSetting.gears = {-10, 9, 6, 4.5f}; });
    r.bike->currentGear = 3;
    r.bike->ShiftUp();
    EXPECT_EQ(r.bike->currentGear, 3);
    EXPECT_EQ(r.gear->playCount(), 0);
}

TEST(Gearbox, FrozenTimeAcceptsNoFurtherChange) {
    BikeRig r;
    r.step();
    r.bike->ShiftUp();
    ASSERT_EQ(r.bike->currentGear, 1);
    r.h->setTimeScale(0);
    // At time scale 0 the clock stands still, so even 200 steps do not use up the one-second wait
    // of the up-shift.
    r.step(200);
    r.bike->ShiftUp();
    EXPECT_EQ(r.bike->currentGear, 1);
    r.h->setTimeScale(1);
    // 51 steps of 0.02 s make 1.02 s, just past the wait.
    r.step(51);
    r.bike->ShiftUp();
    EXPECT_EQ(r.bike->currentGear, 2);
}

TEST(AutomaticGearbox, SelectsByThrottleSpeedAndEngineSpeed) {
    struct Case {
        const char* name;
        int gear;
        float vertical, speed, rpm;
        bool handBrake;
        int gearAfter;
    };
    // The rows sit close to the bounds. Shifting up needs throttle, no hand brake, a speed above
    // 10 and more than 4000 revs, so 10 and 4000 themselves do nothing. Leaving reverse depends on
    // low speed instead, and high revs do not help there.
    const Case cases[] = {
        {"braking in first at a standstill goes into reverse", 1, -1, 0.5f, 0, false, 0},
        {"braking in first while rolling stays", 1, -1, 2, 0, false, 1},
        {"throttle in reverse at low speed goes into first", 0, 1, 3, 0, false, 1},
        {"throttle in reverse above 5 stays, even at high revs", 0, 1, 6, 5000, false, 0},
        {"high revs with throttle shift up", 2, 1, 20, 4100, false, 3},
        {"not with the hand brake", 2, 1, 20, 4100, true, 2},
        {"not at speed 10 or below", 2, 1, 10, 4100, false, 2},
        {"not at the shift-up speed itself", 2, 1, 20, 4000, false, 2},
        {"not in the top gear", 5, 1, 150, 4500, false, 5},
        {"low revs shift down", 3, 0, 30, 1000, false, 2},
        {"low revs in first stay", 1, 0, 5, 1000, false, 1},
        {"braking in second shifts down by revs only", 2, -1, 0.5f, 1000, false, 1},
        {"braking in second at normal revs stays", 2, -1, 0.5f, 2000, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r;
        r.bike->currentGear = c.gear;
        r.bike->motorRPM = c.rpm;
        r.setSpeed(c.speed);
        r.input().setAxis("Vertical", c.vertical);
        r.input().setButton("Jump", c.handBrake);
        // A single step, so the outcome is that of one selection made from the values just set.
        r.step();
        EXPECT_EQ(r.bike->currentGear, c.gearAfter);
    }
}

TEST(AutomaticGearbox, FirstThrottleStepLeavesReverse) {
    BikeRig r;
    r.input().setAxis("Vertical", 0.3f);
    r.step();
    EXPECT_EQ(r.bike->currentGear, 1);
    EXPECT_EQ(r.gear->playCount(), 1);
}

TEST(ManualGearbox, KeysArePolledEveryFrame) {
    struct Case { bool automatic, active; int up, down; int gearAfter; };
    // From first gear; key codes of the frame.
    const Case cases[] = {
        {false, true, keys::PageUp, 0, 2},
        {false, true, 0, keys::PageDown, 0},
        {false, true, keys::PageUp, keys::PageDown, 2},  // the down-shift waits out the up-shift's delay
        {false, false, keys::PageUp, 0, 1},
        {true, true, keys::PageUp, 0, 1},
    };
    for (const Case& c : cases) {
        BikeRig r([&](BikeRig& r) {
            r.bike->bikeSetting.automaticGear = c.automatic;
            r.bike->activeControl = c.active;
        });
        r.bike->currentGear = 1;
        // The flag has to be off: in first with neutral set, a down-shift is accepted but moves
        // nothing, and the PageDown case would fail.
        r.bike->NeutralGear = false;
        r.step();
        if (c.up) r.input().pressKey(c.up);
        if (c.down) r.input().pressKey(c.down);
        r.step();
        EXPECT_EQ(r.bike->currentGear, c.gearAfter) << c.automatic << c.active << c.up << c.down;
        // 60 steps are 1.2 s, longer than an up-shift's delay, so a press that was still seen
        // would change gear again.
        r.step(60);  // presses last one frame
        EXPECT_EQ(r.bike->currentGear, c.gearAfter);
    }
}
