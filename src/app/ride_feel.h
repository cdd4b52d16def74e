#pragma once
// How the bike rides: scripted rides on the test track, each measuring one thing a rider feels
// (weight transfer, acceleration, braking, a jump, the boost, steering and grip). Shared by
// `bikechase bench`, bench/ride_bench.cpp and the test that holds the goals.
//
// Speeds are the bike's own unit (metres per second times 2.7); the rides that a rider would
// judge in km/h (0 to 100, braking, the ramp, the corners) are set up in real km/h.
#include <string>

namespace bc::ride {

struct RideFeel {
    // Standing still on the street.
    float centreOfMassHeight = 0;  // m above the road
    // Mean tyre loads (N), front and rear, over the first seconds of full throttle and of braking.
    float accelLoadFront = 0, accelLoadRear = 0;
    float brakeLoadFront = 0, brakeLoadRear = 0;
    // Full throttle from standstill on the long straight, automatic gearbox; seconds to 100 and
    // 200 km/h and to the forward speed limit, -1 when not reached.
    float to100 = -1, to200 = -1, toLimit = -1;
    float topSpeed = 0;
    int topGear = 0;  // the gear the top speed was reached in
    // Full brake (back pedal) from 100 km/h to standstill.
    float brakeDistance = 0, brakeTime = 0;
    float frontTurningShare = 0;  // of the stop's steps, those whose front wheel is not locked
    // Off the test ramp at 50 km/h; the landing speed is the lowest of the half second after it.
    float takeOffSpeed = 0, airTime = 0, jumpDistance = 0, landingSpeed = 0;
    float landingKept() const { return takeOffSpeed > 0 ? landingSpeed / takeOffSpeed : 0; }
    // Top gear at full throttle from speed 100 for 5 s, with and without the boost held.
    float boostSpeed = 0, plainSpeed = 0;
    float boostGain() const { return boostSpeed - plainSpeed; }
    // Heading change (degrees) after holding a steering input (1, 0.5, -0.15) for 3 s at 32 km/h.
    float turnFull = 0, turnHalf = 0, turnLight = 0;
    // Full steering from 30 km/h (8.33 m/s): time and mean radius of the first 90 degrees.
    float cornerTime = -1, cornerRadius = -1;
    // The largest sideways acceleration (in g) held for half a second in a full-lock turn at 45 km/h.
    float sideGrip = 0;
    // Full steering held on the flat from a town speed, throttle released, until the course (the
    // path, not the body) has turned 90 degrees; then the steering let go for 1.5 s, or until the
    // bike slows below 5 km/h.
    struct TurnIn {
        float fromKmh = 0;
        // Of the course's first 90 degrees; -1 when not reached in 5 s or before the bike slows
        // below 5 km/h.
        float time = -1, radius = -1;
        float drift = 0;               // the largest angle between heading and course on the way (degrees)
        float swingBack = 0;           // how far the course turns back after the release (degrees)
        float driftAfter = 0;          // the angle between heading and course 1.5 s after the release
        float speedAfter = 0;          // km/h when the 90 degrees are reached
    };
    TurnIn turnIn35, turnIn50, turnIn65;
    // Full steering tapped for 0.5 s at 50 km/h and at 65 km/h (the speedometer's 49, which
    // counts in the bike's own unit), then 2 s with the steering let go (or less, should the bike
    // slow below 5 km/h), the throttle released or held: how far the course turned, how much of
    // that it gave back, and the largest angle between heading and course.
    struct Tap {
        float fromKmh = 0;
        bool throttle = false;
        float course = 0, swingBack = 0, drift = 0;
    };
    Tap tapReleased, tapHeld, tap65Released, tap65Held;
};

RideFeel measure();

// One line of JSON, or a table of the rows above.
std::string toJson(const RideFeel& r);
std::string toTable(const RideFeel& r);

}  // namespace bc::ride
