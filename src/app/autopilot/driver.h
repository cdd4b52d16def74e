#pragma once
// The rider: from the bike's state, the route and what it sees of hazards, the controls a
// player would hold this frame. No engine access; the autopilot gathers the inputs.
#include <array>
#include <vector>

#include "app/autopilot/route.h"
#include "platform/geometry.h"

namespace bc::autopilot {

struct BikeState {
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};  // on the ground
    float speed = 0;        // m/s
    float along = 0;        // m/s along the heading; negative when rolling backwards
    float yawRate = 0;      // rad/s, positive turning right
    float roomLeft = 1e9f, roomRight = 1e9f;  // metres to anything solid square to either side
    float time = 0;         // scaled game time, seconds
};

// A moving hazard (a police car): where it is and where it goes.
struct Mover {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float radius = 2.5f;
    // How hard it can swing its velocity round (m/s^2) to follow the bike; 0 for one that
    // holds its course.
    float accel = 0;
};

// A look along the ground from the bike: how far the way is free of hazards.
struct Probe {
    float angle = 0;     // degrees off the bike's heading; positive is to the right
    float free = 1e9f;   // metres to the nearest hazard on that line
    float range = 0;     // how far the probe looked
};

struct Controls {
    float steer = 0;     // "Horizontal", -1 .. 1
    float throttle = 0;  // "Vertical", -1 .. 1
    bool boost = false;  // Left Shift
    bool reverse = false;  // key O
    bool handBrake = false;  // "Jump"
};

struct DriverTuning {
    SpeedLimits limits{};
    float wheelBase = 1.44f;
    float maxSteerAngle = 30;   // the bike's maxSteerAngle
    float wheelRadius = 0.3f;
    float steerGain = 1.0f;
    float yawGain = 0.9f;       // steer per rad/s of yaw rate short of the one wanted
    float firstGripGuess = 5;   // m/s^2 the tyres hold in a turn, until felt
    float quarterRadius = 18;   // metres of the arc a right-angle street corner allows
    float hairpinRadius = 5;
    float lookMin = 7, lookMax = 26, lookPerSpeed = 0.8f;  // look-ahead, metres and seconds
    float stuckSpeed = 0.8f;      // m/s
    float stuckSeconds = 1.5f;
    float reverseSeconds = 1.4f;
    float dodgeHorizon = 2.5f;    // seconds a police car is looked ahead
    float passingRoom = 3.0f;     // metres kept between a police car's side and the bike
    float followShare = 1.0f;     // of the way a following car can close on the bike, allowed for
    float dodgeMax = 8.0f;        // metres off the route at most, to pass a car
    float dodgeHold = 2.0f;       // metres wider a car must miss by, once dodged, to be let go
    float dodgeMemory = 1.0f;     // seconds a car that is no threat keeps the side it was passed on
    float firstBrakeGuess = 1.5f; // m/s^2, until the bike has been felt braking
    // Of the felt braking, the share planned with: a heavy bike's stops lengthen as it dips.
    float brakeShare = 0.7f;
    // A bike that rides round its goal without coming nearer (its turn wider than the way in,
    // or a route that sends it past) would do so for ever: once it has turned `orbitDegrees`
    // one way without coming `progressStep` metres nearer than it ever was, it slows to
    // `recoverSpeed` for `recoverSeconds`, asks for a fresh plan, and from the second time on
    // backs off first. A detour turns both ways, and does not count.
    float progressStep = 2.0f;
    float orbitDegrees = 420.0f;
    float recoverSpeed = 5.0f;     // m/s; a metre less each further time, down to 2.5
    float recoverSeconds = 6.0f;
};

class Driver {
public:
    explicit Driver(DriverTuning t = {}) : t_(t) {}

    // `progress` is the bike's distance along the route; it moves on as the bike does.
    Controls drive(const BikeState& bike, const Route& route, float& progress, const std::vector<Mover>& movers,
                   const std::vector<Probe>& probes);

    // The speed the rider aims at on the last call, m/s.
    float targetSpeed() const { return target_; }
    // How hard the bike has been found to brake on a straight, and to turn at full lock, m/s^2.
    float brakeEstimate() const { return brakeFelt_; }
    float gripEstimate() const { return gripFelt_; }
    // The speed limits the rider plans with, from what it has felt of the bike so far.
    SpeedLimits limits() const;
    // How fast the bike gathers speed at full throttle on a straight at `v` m/s, as felt.
    float accelAt(float v) const;
    // The bike's speed on the last call, m/s.
    float lastSpeed() const { return lastSpeed_; }
    const DriverTuning& tuning() const { return t_; }
    void reset() {
        stuckSince_ = reverseUntil_ = lastTime_ = -1;
        lastSteer_ = 0;
        braking_ = driving_ = false;
        dodges_.clear();
        newGoal();
    }
    // The route now leads somewhere else (the next checkpoint): progress is measured afresh.
    void newGoal() {
        nearest_ = 1e9f;
        progressAt_ = recoverUntil_ = -1;
        turned_ = 0;
        recoveries_ = 0;
        replanWanted_ = false;
    }
    // Whether it is riding slowly to get out of a ride that came no nearer to the goal.
    bool recovering(float time) const { return time < recoverUntil_; }
    // How many times that happened for this goal.
    int recoveries() const { return recoveries_; }
    // Whether the route should be planned afresh (the ways round weighed again); asked once.
    bool takeReplan() {
        const bool r = replanWanted_;
        replanWanted_ = false;
        return r;
    }

private:
    float steerFor(const BikeState& bike, Vec3 aim) const;

    DriverTuning t_;
    float stuckSince_ = -1;
    float reverseUntil_ = -1;
    float reverseSteer_ = 0;
    float target_ = 0;
    // Braking is learnt from the bike itself: its brakes, grip and wheels are the physics'.
    float brakeFelt_ = t_.firstBrakeGuess;
    float gripFelt_ = t_.firstGripGuess;
    // Full-throttle acceleration in bands of 10 m/s, first guesses a bike of this kind gives.
    std::array<float, 5> accelFelt_{2.5f, 2.0f, 1.4f, 0.9f, 0.6f};
    bool driving_ = false;
    bool braking_ = false;
    float lastSpeed_ = 0, lastTime_ = -1, lastSteer_ = 0;
    float nearest_ = 1e9f;      // the least way left to the goal so far, metres
    float progressAt_ = -1;     // when it last came `progressStep` nearer
    float turned_ = 0;          // degrees turned since then, positive to the right
    Vec3 lastForward_{0, 0, 0};
    float recoverUntil_ = -1;
    int recoveries_ = 0;
    bool replanWanted_ = false;
    // The side each police car is being passed on (+1 the bike keeps right of it), and when it
    // was last a threat: a car that homes in on the bike would otherwise flip the choice.
    struct Dodge {
        float side = 0;
        float seen = -1;
    };
    std::vector<Dodge> dodges_;
};

}  // namespace bc::autopilot
