// How the bike rides on the test track, held as ranges: where its weight sits and moves, how it
// gathers speed, stops, flies off the ramp and holds a turn.
#include <gtest/gtest.h>

#include <functional>

#include "app/ride_feel.h"

namespace bc::test {
namespace {

struct Goal {
    const char* what;
    std::function<float(const ride::RideFeel&)> value;
    float low, high;
};

TEST(RideFeel, TheBikeRidesWithinItsGoals) {
    const ride::RideFeel r = ride::measure();
    const Goal goals[] = {
        {"centre of mass above the road (m)", [](const auto& f) { return f.centreOfMassHeight; }, 0.45f, 0.75f},
        {"rear share of the load when accelerating",
         [](const auto& f) { return f.accelLoadRear / (f.accelLoadFront + f.accelLoadRear); }, 0.55f, 1},
        {"front share of the load when braking",
         [](const auto& f) { return f.brakeLoadFront / (f.brakeLoadFront + f.brakeLoadRear); }, 0.55f, 1},
        {"seconds from 0 to 100 km/h", [](const auto& f) { return f.to100; }, 0, 5},
        {"seconds from 0 to 200 km/h", [](const auto& f) { return f.to200; }, 0, 20},
        {"metres to stop from 100 km/h", [](const auto& f) { return f.brakeDistance; }, 1, 45},
        {"share of the stop the front wheel turns", [](const auto& f) { return f.frontTurningShare; }, 0.5f, 1},
        {"seconds in the air off the ramp", [](const auto& f) { return f.airTime; }, 0.6f, 2},
        {"share of the take-off speed kept on landing", [](const auto& f) { return f.landingKept(); }, 0.7f, 2},
        {"sideways grip (g)", [](const auto& f) { return f.sideGrip; }, 0.8f, 3},
        {"a light touch turns less than full lock (degrees)", [](const auto& f) { return f.turnFull - f.turnLight; },
         10, 360},
        {"half the input turns less than full lock (degrees)", [](const auto& f) { return f.turnFull - f.turnHalf; },
         15, 360},
        {"seconds through a 90-degree corner from 30 km/h", [](const auto& f) { return f.cornerTime; }, 0.1f, 1.5f},
        {"radius of that corner (m)", [](const auto& f) { return f.cornerRadius; }, 1, 8},
    };
    for (const Goal& g : goals) {
        const float v = g.value(r);
        EXPECT_GE(v, g.low) << g.what;
        EXPECT_LE(v, g.high) << g.what;
    }
}

}  // namespace
}  // namespace bc::test
