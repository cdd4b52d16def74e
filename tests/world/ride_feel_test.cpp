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
        // At 32 km/h half the input already asks for all the grip there is; full lock runs the
        // front tyre past its peak and turns a little less, which is what keeps the rear from
        // stepping out. It must not wash out.
        {"full lock's turn as a share of half the input's", [](const auto& f) { return f.turnFull / f.turnHalf; },
         0.8f, 10},
        {"seconds through a 90-degree corner from 30 km/h", [](const auto& f) { return f.cornerTime; }, 0.1f, 1.5f},
        {"radius of that corner (m)", [](const auto& f) { return f.cornerRadius; }, 1, 8},
        // Full steering from town speeds with the throttle released: the path turns a street
        // corner (the radius grows with the square of the speed at the same grip), the body points
        // where the bike goes, and letting go keeps the new course.
        {"course radius of full steering from 35 km/h (m)", [](const auto& f) { return f.turnIn35.radius; }, 1, 13},
        {"course radius of full steering from 50 km/h (m)", [](const auto& f) { return f.turnIn50.radius; }, 1, 25},
        {"course radius of full steering from 65 km/h (m)", [](const auto& f) { return f.turnIn65.radius; }, 1, 42},
        {"heading off the course, full steering from 35 km/h", [](const auto& f) { return f.turnIn35.drift; }, 0, 20},
        {"heading off the course, full steering from 50 km/h", [](const auto& f) { return f.turnIn50.drift; }, 0, 20},
        {"heading off the course, full steering from 65 km/h", [](const auto& f) { return f.turnIn65.drift; }, 0, 20},
        {"course given back on release after 35 km/h", [](const auto& f) { return f.turnIn35.swingBack; }, 0, 3},
        {"course given back on release after 50 km/h", [](const auto& f) { return f.turnIn50.swingBack; }, 0, 3},
        {"course given back on release after 65 km/h", [](const auto& f) { return f.turnIn65.swingBack; }, 0, 3},
        {"heading off the course after release from 50 km/h", [](const auto& f) { return f.turnIn50.driftAfter; }, 0, 5},
    };
    for (const Goal& g : goals) {
        const float v = g.value(r);
        EXPECT_GE(v, g.low) << g.what;
        EXPECT_LE(v, g.high) << g.what;
    }
}

// A half-second tap of full steering turns the bike into a side street, throttle released or
// held, and the bike keeps the course it took: no swinging back, no spinning on. Held throttle
// unloads the front tyre; a new rider keeps it held through the turn all the same.
TEST(RideFeel, ATapOfSteeringTurnsTheCourseAndTheBikeKeepsIt) {
    const ride::RideFeel r = ride::measure();
    struct Case { const ride::RideFeel::Tap& tap; float leastCourse; } cases[] = {
        {r.tapReleased, 30}, {r.tapHeld, 40}, {r.tap65Released, 30}, {r.tap65Held, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.tap.fromKmh << " km/h, throttle "
                                        << (c.tap.throttle ? "held" : "released"));
        EXPECT_GE(c.tap.course, c.leastCourse);
        EXPECT_LE(c.tap.course, 90);
        EXPECT_LE(c.tap.swingBack, 3);
        EXPECT_LE(c.tap.drift, 20);
    }
}

}  // namespace
}  // namespace bc::test
