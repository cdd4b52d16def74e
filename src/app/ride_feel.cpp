/*
 * Measures how the bike rides by putting it through manoeuvres on the test track, and formats the
 * figures as JSON or as a text table. Each manoeuvre builds a Ride of its own, a headless game
 * with the track freshly loaded, then sets inputs that stay held, steps the game by 0.02 s and
 * reads speed, wheel loads, heading and course. Fifty steps therefore make a second. A manoeuvre
 * that does not get far enough leaves its figures at the values the result struct began with.
 */
#include "app/ride_feel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "app/register_all.h"
#include "bike/BikeControl.h"
#include "frontends/headless/headless_game.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace bc::ride {
namespace {

constexpr float kDt = 0.02f;      // one physics step a frame
constexpr float kUnit = 2.7f;     // the bike's speed unit per m/s
constexpr float kG = 9.81f;
// 100 km/h is 27.8 m/s, which makes 75 in the bike's unit.
constexpr float kmh(float v) { return v / 3.6f * kUnit; }  // km/h in the bike's unit

// The test track with its bike placed at (x, z) on the street, heading along +z.
class Ride {
public:
    Ride(float x, float z) : game_(gameEntry(), StartOptions{"", true}) {
        game_.engine().loadSceneNow("Test Track");
        // This pointer and the ones below are bare pointers into the loaded scene, which game_
        // owns; loading another scene through it would leave them stale.
        root_ = game_.engine().findByName("Bike");
        if (!root_) throw std::runtime_error("Test Track: no object \"Bike\"");
        bike_ = root_->getComponent<BikeControl>();
        body_ = root_->getComponent<RigidBody>();
        const Vec3 p = root_->transform().position();
        // The height stays as the scene has it; only the place on the street changes.
        root_->transform().setPosition({x, p.y, z});
        // Index 0 is the front wheel and 1 the rear one, which the calls to load() and wheel()
        // rely on. A collider is found by its wheel's name with "WheelCollider" added.
        for (int i = 0; i < 2; ++i) {
            const auto* w = i == 0 ? bike_->bikeWheels.wheels.wheelFront : bike_->bikeWheels.wheels.wheelBack;
            GameObject* o = game_.engine().findByName(w->name() + "WheelCollider");
            wheels_[i] = o ? o->getComponent<WheelCollider>() : nullptr;
            if (!wheels_[i]) throw std::runtime_error("Test Track: the bike's wheel colliders are missing");
        }
        // This takes a second of scene time, so time() is not 0 when a manoeuvre begins; most of
        // them measure from a start of their own.
        step(50);  // settles on its wheels
    }

    void step(int n = 1) {
        game_.loop().run(n, kDt);
    }
    ScriptedInput& input() { return game_.input(); }
    BikeControl& bike() { return *bike_; }
    RigidBody& body() { return *body_; }
    WheelCollider& wheel(int i) { return *wheels_[i]; }
    float time() const { return static_cast<float>(game_.engine().time().timeSinceLevelLoad); }
    Vec3 position() const { return root_->transform().position(); }
    Vec3 velocity() const { return body_->velocity(); }
    float heading() const {  // degrees about the up axis, + to the right
        const Vec3 f = root_->transform().forward();
        // Straight along +z gives 0 and along +x gives 90. The result jumps between 180 and -180,
        // so differences have to go through signedTurn.
        return std::atan2(f.x, f.z) * 180 / 3.14159265f;
    }
    // Not the opposite of bothDown: with one wheel on the ground both are false.
    bool airborne() const { return !wheels_[0]->isGrounded() && !wheels_[1]->isGrounded(); }
    bool bothDown() const { return wheels_[0]->isGrounded() && wheels_[1]->isGrounded(); }
    float load(int i) const {
        WheelHit h;
        // A wheel in the air carries no load, so it counts as 0 in the averages.
        return wheels_[i]->getGroundHit(h) ? h.force : 0.0f;
    }

    // Full throttle below `target`, a whisper of throttle above it: neither drive nor the idle brake.
    void holdSpeed(float target) { input().setAxis("Vertical", bike_->speed < target ? 1.0f : 0.02f); }

    // Full throttle until `target` (false when a minute is not enough).
    bool rideUpTo(float target) {
        // The throttle is still fully open on return; the caller has to change it if the run
        // should not go on accelerating.
        input().setAxis("Vertical", 1);
        const float until = time() + 60;
        while (bike_->speed < target && time() < until) step();
        return bike_->speed >= target;
    }

private:
    HeadlessGame game_;
    GameObject* root_ = nullptr;
    BikeControl* bike_ = nullptr;
    RigidBody* body_ = nullptr;
    WheelCollider* wheels_[2] = {nullptr, nullptr};
};

float signedTurn(float from, float to) {
    // Takes the short way round: from 170 to -170 the raw difference is -340, which becomes 20 to
    // the right. Summing such steps lets a total grow past 180 degrees.
    float d = to - from;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

// The path's direction, degrees about the up axis, + to the right.
float courseOf(const Ride& t) {
    const Vec3 v = t.velocity();
    // This is where the bike moves, not where it faces; the angle between this and heading() is
    // what the drift figures report.
    return std::atan2(v.x, v.z) * 180 / 3.14159265f;
}

void standing(RideFeel& r) {
    Ride t(0, 0);
    t.step(100);
    // The centre of mass is given in the body's own axes, so it is rotated and then moved to the
    // body's position to get a height in the world.
    const Vec3 com = t.body().position() + t.body().rotation() * t.body().centerOfMass();
    r.centreOfMassHeight = com.y;  // the street's top is at 0
}

void acceleration(RideFeel& r) {
    Ride t(0, -90);
    t.input().setAxis("Vertical", 1);
    const float start = t.time();
    double front = 0, rear = 0;
    int n = 0;
    while (t.time() - start < 60 && t.position().z < 3800) {
        t.step();
        const float s = t.bike().speed, since = t.time() - start;
        // Loads are averaged over two seconds, about 100 steps, leaving out the first half second
        // of the start. The commas keep all three updates under the one condition.
        if (since >= 0.5f && since < 2.5f) front += t.load(0), rear += t.load(1), ++n;
        // A negative time means not reached yet, so only the first crossing is kept.
        if (r.to100 < 0 && s >= kmh(100)) r.to100 = since;
        if (r.to200 < 0 && s >= kmh(200)) r.to200 = since;
        // One unit short of the limit counts as reached, so a speed that only creeps towards it
        // still gets a time.
        if (r.toLimit < 0 && s >= t.bike().bikeSetting.LimitForwardSpeed - 1) r.toLimit = since;
        // The gear is taken along with each new top speed, so it belongs to that speed and not to
        // the end of the run.
        if (s > r.topSpeed) r.topSpeed = s, r.topGear = t.bike().currentGear;
    }
    // The divisor is at least 1, so a run without samples gives 0 instead of a division by zero.
    r.accelLoadFront = static_cast<float>(front / std::max(n, 1));
    r.accelLoadRear = static_cast<float>(rear / std::max(n, 1));
}

void braking(RideFeel& r) {
    Ride t(0, -90);
    // Without reaching 100 km/h there is nothing to brake from, and the braking figures stay
    // untouched.
    if (!t.rideUpTo(kmh(100))) return;
    t.input().setAxis("Vertical", -1);
    const float start = t.time();
    const Vec3 from = t.position();
    const float radius = t.wheel(0).radius;
    double front = 0, rear = 0;
    int n = 0, turning = 0, steps = 0;
    // Stops below 1 unit, about 1.3 km/h, rather than waiting for an exact standstill, and gives
    // up after 30 s.
    while (t.bike().speed >= 1 && t.time() - start < 30) {
        t.step();
        const float since = t.time() - start;
        // Only the first second of braking goes into the loads.
        if (since <= 1) front += t.load(0), rear += t.load(1), ++n;
        const float ground = t.bike().speed / kUnit;
        // Speed of the tyre's rim in m/s: 600 rpm is 10 turns a second, which with a radius of 0.3
        // m makes about 18.8.
        const float surface = std::fabs(t.wheel(0).rpm()) * 2 * 3.14159265f / 60 * radius;
        ++steps;
        // The wheel counts as turning when its rim moves at more than a tenth of the ground speed:
        // at 20 m/s it needs over 2 m/s, and below that it is taken as locked.
        if (surface > 0.1f * ground) ++turning;
    }
    r.brakeTime = t.time() - start;
    const Vec3 d = t.position() - from;
    // Distance over the ground in a straight line; height is left out.
    r.brakeDistance = std::sqrt(d.x * d.x + d.z * d.z);
    r.frontTurningShare = steps ? static_cast<float>(turning) / static_cast<float>(steps) : 0;
    r.brakeLoadFront = static_cast<float>(front / std::max(n, 1));
    r.brakeLoadRear = static_cast<float>(rear / std::max(n, 1));
}

void jump(RideFeel& r) {
    Ride t(20, -90);  // lined up with the ramp, which rises from z 54 to 66
    bool flying = false;
    float leftAt = 0, landedAt = -1;
    Vec3 leftFrom{0};
    while (t.time() < 60) {
        // Coasting from the lip on: the landing alone shows in the speed.
        if (flying) t.input().setAxis("Vertical", 0.02f);
        else t.holdSpeed(kmh(50));
        t.step();
        // Both wheels leaving the ground before z 50, ahead of the ramp, is not a take-off.
        const bool air = t.airborne() && t.position().z > 50;
        if (!flying && air) flying = true, leftAt = t.time(), leftFrom = t.position(), r.takeOffSpeed = t.bike().speed;
        // The landing counts once both wheels are down, so touching with one wheel still belongs
        // to the flight.
        if (flying && t.bothDown()) {
            landedAt = t.time();
            r.airTime = landedAt - leftAt;
            r.jumpDistance = t.position().z - leftFrom.z;
            break;
        }
    }
    // Still -1 when the bike did not fly and land within the minute; the landing speed is then
    // left alone.
    if (landedAt < 0) return;
    // What is left of the speed once the landing has settled.
    float lowest = t.bike().speed;
    // Half a second of coasting, of which the lowest speed is kept, so a rebound after the landing
    // does not hide the loss.
    for (int i = 0; i < 25; ++i) {
        t.step();
        lowest = std::min(lowest, t.bike().speed);
    }
    r.landingSpeed = lowest;
}

// Top gear at 100, then 5 s of full throttle, with the boost held or not.
float topGearFrom100(bool boost) {
    Ride t(0, -90);
    // This 100 is in the bike's own unit, about 133 km/h, unlike kmh(100) elsewhere.
    if (!t.rideUpTo(100)) return 0;
    BikeControl& b = t.bike();
    // Automatic shifting goes off first, so that the top gear set below is not changed again.
    b.bikeSetting.automaticGear = false;
    b.NeutralGear = false;
    b.currentGear = static_cast<int>(b.bikeSetting.gears.size()) - 1;
    t.input().setKey(keys::LeftShift, boost);
    // 250 steps are the 5 s; the throttle is still fully open from rideUpTo.
    t.step(250);
    return b.speed;
}

// Rolling at about `speed`, in the gear the run-up left. The drive outlasts the throttle by a
// few steps, so a run-up held to the speed overshoots it; this one stops short and short bursts
// of throttle close the gap.
void rollAt(Ride& t, float speed) {
    auto coastWhileDriven = [&] {
        // Steps at least once, then until the rear wheel gets no more motor torque, so the speed
        // read afterwards is no longer being driven up.
        t.input().setAxis("Vertical", 0.02f);
        do t.step();
        while (t.wheel(1).motorTorque > 0);
    };
    // For 30 km/h the run-up ends at 15, which leaves room for the drive that outlasts the
    // throttle.
    if (!t.rideUpTo(speed - kmh(15))) return;
    coastWhileDriven();
    // Each round gives a single step of full throttle and waits for its whole effect before the
    // speed is checked again. It stops trying once the scene is a minute old.
    while (t.bike().speed < speed && t.time() < 60) {
        t.input().setAxis("Vertical", 1);
        t.step();
        coastWhileDriven();
    }
    // Another half second of coasting, so the manoeuvre does not start right after a burst.
    t.step(25);
}

// Heading change after `seconds` of a held steering input at about `speed`.
float turnAfter(float steer, float speed, float seconds) {
    Ride t(0, 1000);
    rollAt(t, speed);
    const float h0 = t.heading();
    float turned = 0, last = h0;
    t.input().setAxis("Horizontal", steer);
    // 3 s gives 150 steps.
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        t.holdSpeed(speed);
        t.step();
        // Added up step by step, so a turn of more than half a circle counts in full.
        turned += signedTurn(last, t.heading());
        last = t.heading();
    }
    // The sign is dropped, so a turn to the left can be compared with turns to the right.
    return std::fabs(turned);
}

void corner(RideFeel& r) {
    const float speed = kmh(30);
    Ride t(0, 1000);
    rollAt(t, speed);
    t.input().setAxis("Horizontal", 1);
    const float start = t.time();
    float turned = 0, last = t.heading(), path = 0;
    Vec3 at = t.position();
    // Steering right makes the sum grow, so it runs towards +90; after 10 s the corner is given
    // up.
    while (turned < 90 && t.time() - start < 10) {
        t.holdSpeed(speed);
        t.step();
        turned += signedTurn(last, t.heading());
        last = t.heading();
        const Vec3 p = t.position();
        path += std::sqrt((p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z));
        at = p;
    }
    // An unfinished corner leaves both its time and its radius unset.
    if (turned < 90) return;
    r.cornerTime = t.time() - start;
    // Radius is arc length over angle in radians: 15.7 m of path through 90 degrees, or 1.571 rad,
    // makes 10 m.
    r.cornerRadius = path / (turned * 3.14159265f / 180);
}

void sideGrip(RideFeel& r) {
    Ride t(0, 1000);
    const float speed = kmh(45);
    rollAt(t, speed);
    t.input().setAxis("Horizontal", 1);
    std::deque<float> window;  // sideways acceleration of the last half second
    // The path's turn, not the body's: a bike that spins out turns fast without being held.
    float last = courseOf(t), sum = 0, turned = 0;
    // Half a circle: the street's kerbs lie beyond a wider one.
    for (int i = 0; i < 200 && std::fabs(turned) < 180; ++i) {
        t.holdSpeed(speed);
        t.step();
        const float step = signedTurn(last, courseOf(t));
        turned += step;
        // Degrees in one step become radians per second: 1 degree in 0.02 s is about 0.87 rad/s.
        const float pathRate = step * 3.14159265f / 180 / kDt;
        last = courseOf(t);
        const Vec3 v = t.body().velocity();
        // Sideways acceleration is turning rate times speed, here in g: 0.87 rad/s at 12.5 m/s,
        // which is 45 km/h, gives about 1.1.
        const float a = std::fabs(pathRate) * std::sqrt(v.x * v.x + v.z * v.z) / kG;
        window.push_back(a);
        sum += a;
        // The sum follows the window by adding the newest value and dropping the oldest. Only a
        // full window of 25 counts, so a spike in one step is averaged over half a second.
        if (window.size() > 25) sum -= window.front(), window.pop_front();
        if (window.size() == 25) r.sideGrip = std::max(r.sideGrip, sum / 25);
    }
}

// On the turning pad, near its right edge: the turns go left.
constexpr float kPadX = -80, kPadZ = 380;

RideFeel::TurnIn turnIn(float kmhSpeed) {
    RideFeel::TurnIn r;
    r.fromKmh = kmhSpeed;
    Ride t(kPadX, kPadZ);
    rollAt(t, kmh(kmhSpeed));
    // Fully closed, not the 0.02 that holdSpeed uses to keep the idle brake off. The speed is left
    // to fall during the turn.
    t.input().setAxis("Vertical", 0);
    t.input().setAxis("Horizontal", -1);
    const float start = t.time();
    float turned = 0, last = courseOf(t), path = 0;
    Vec3 at = t.position();
    // A bike that spins to a stop has no course to speak of.
    while (turned > -90 && t.time() - start < 5 && t.bike().speed > kmh(5)) {
        t.step();
        turned += signedTurn(last, courseOf(t));
        last = courseOf(t);
        // Keeps the widest angle between where the bike points and where it goes, whichever side
        // it is on.
        r.drift = std::max(r.drift, std::fabs(signedTurn(last, t.heading())));
        const Vec3 p = t.position();
        path += std::sqrt((p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z));
        at = p;
    }
    // A turn that was not completed returns with its drift, but without time, radius or anything
    // measured after the release.
    if (turned > -90) return r;
    r.time = t.time() - start;
    r.radius = path / (std::fabs(turned) * 3.14159265f / 180);
    // From the bike's unit back to km/h: 75 / 2.7 * 3.6 is 100.
    r.speedAfter = t.bike().speed / kUnit * 3.6f;
    t.input().setAxis("Horizontal", 0);
    // Left turns count down, so a course that comes back after the release rises above this value:
    // from -92 to -88 is a swing back of 4 degrees.
    const float released = turned;
    // Follows the bike for up to 1.5 s after the steering is let go.
    for (int i = 0; i < 75 && t.bike().speed > kmh(5); ++i) {
        t.step();
        turned += signedTurn(last, courseOf(t));
        last = courseOf(t);
        r.swingBack = std::max(r.swingBack, turned - released);
    }
    // The angle still left between heading and course at the end; near 0 the bike has straightened
    // out.
    r.driftAfter = std::fabs(signedTurn(last, t.heading()));
    return r;
}

RideFeel::Tap tap(float kmhSpeed, bool throttle) {
    RideFeel::Tap r;
    r.fromKmh = kmhSpeed;
    r.throttle = throttle;
    Ride t(kPadX, kPadZ);
    rollAt(t, kmh(kmhSpeed));
    // Set once and held through the tap and after it: full throttle or none, with no speed being
    // kept.
    t.input().setAxis("Vertical", throttle ? 1.0f : 0.0f);
    float turned = 0, most = 0, last = courseOf(t);
    for (int i = 0; i < 125 && t.bike().speed > kmh(5); ++i) {
        // Steers left for the first 25 steps, 0.5 s, then lets go for the 2 s that remain.
        t.input().setAxis("Horizontal", i < 25 ? -1.0f : 0.0f);
        t.step();
        turned += signedTurn(last, courseOf(t));
        last = courseOf(t);
        // Left is negative, so the smallest sum is the furthest the course got to the left.
        most = std::min(most, turned);
        r.drift = std::max(r.drift, std::fabs(signedTurn(last, t.heading())));
    }
    // The sign is turned so that left comes out positive: an end at -30 after a furthest -34 gives
    // a course of 30 and a swing back of 4.
    r.course = -turned;
    r.swingBack = turned - most;
    return r;
}

}  // namespace

RideFeel measure() {
    RideFeel r;
    // The manoeuvres share nothing but r, and each fills fields of its own, so their order does
    // not affect the figures.
    standing(r);
    acceleration(r);
    braking(r);
    jump(r);
    r.boostSpeed = topGearFrom100(true);
    r.plainSpeed = topGearFrom100(false);
    r.turnFull = turnAfter(1, kmh(32), 3);
    r.turnHalf = turnAfter(0.5f, kmh(32), 3);
    // A light steer to the left; turnAfter returns its size without the sign.
    r.turnLight = turnAfter(-0.15f, kmh(32), 3);
    corner(r);
    sideGrip(r);
    r.turnIn35 = turnIn(35);
    r.turnIn50 = turnIn(50);
    r.turnIn65 = turnIn(65);
    r.tapReleased = tap(50, false);
    r.tapHeld = tap(50, true);
    r.tap65Released = tap(65, false);
    r.tap65Held = tap(65, true);
    return r;
}

std::string toJson(const RideFeel& r) {
    Json j;
    j["centreOfMassHeight"] = r.centreOfMassHeight;
    j["accelLoad"] = {{"front", r.accelLoadFront}, {"rear", r.accelLoadRear}};
    j["brakeLoad"] = {{"front", r.brakeLoadFront}, {"rear", r.brakeLoadRear}};
    j["to100"] = r.to100;
    j["to200"] = r.to200;
    j["toLimit"] = r.toLimit;
    // Top speed, take-off, landing and boost speeds are in the bike's unit, while fromKmh and
    // speedAfter below are in km/h.
    j["topSpeed"] = r.topSpeed;
    j["topGear"] = r.topGear;
    j["brake"] = {{"distance", r.brakeDistance}, {"time", r.brakeTime}, {"frontTurningShare", r.frontTurningShare}};
    j["jump"] = {{"takeOffSpeed", r.takeOffSpeed}, {"airTime", r.airTime}, {"distance", r.jumpDistance},
                 {"landingSpeed", r.landingSpeed}, {"kept", r.landingKept()}};
    j["boost"] = {{"withBoost", r.boostSpeed}, {"without", r.plainSpeed}, {"gain", r.boostGain()}};
    j["turn"] = {{"full", r.turnFull}, {"half", r.turnHalf}, {"light", r.turnLight}};
    j["corner"] = {{"time", r.cornerTime}, {"radius", r.cornerRadius}};
    j["sideGrip"] = r.sideGrip;
    // The first push_back turns the still empty entry into an array, which then lists the turns
    // from the slowest to the fastest entry.
    for (const RideFeel::TurnIn* t : {&r.turnIn35, &r.turnIn50, &r.turnIn65})
        j["turnIn"].push_back({{"fromKmh", t->fromKmh}, {"time", t->time}, {"radius", t->radius}, {"drift", t->drift},
                               {"swingBack", t->swingBack}, {"driftAfter", t->driftAfter}, {"speedAfter", t->speedAfter}});
    for (const RideFeel::Tap* t : {&r.tapReleased, &r.tapHeld, &r.tap65Released, &r.tap65Held})
        j["tap"].push_back({{"fromKmh", t->fromKmh}, {"throttle", t->throttle}, {"course", t->course},
                            {"swingBack", t->swingBack}, {"drift", t->drift}});
    return j.dump();
}

std::string toTable(const RideFeel& r) {
    char buf[1600];
    // The arguments have to keep the order of the format's placeholders, where top speed and gear
    // come before the time to the limit. Shares are multiplied by 100 to print as percentages.
    std::snprintf(buf, sizeof buf,
                  "  centre of mass              %6.2f m above the road\n"
                  "  loads accelerating          %6.0f / %.0f N (front / rear)\n"
                  "  loads braking               %6.0f / %.0f N\n"
                  "  0 to 100 km/h, to 200 km/h  %6.1f s, %.1f s (-1: not reached)\n"
                  "  top speed                   %6.1f in gear %d, the limit reached after %.1f s\n"
                  "  braking from 100 km/h       %6.1f m in %.1f s, front wheel turning %.0f %% of it\n"
                  "  ramp at speed %4.1f          %6.2f s in the air, %.1f m, %.0f %% of the speed kept\n"
                  "  boost, top gear, 5 s at 100 %+6.1f over riding without (%.1f against %.1f)\n"
                  "  heading, 3 s at 32 km/h     %6.0f degrees full, %.0f half, %.0f at -0.15\n"
                  "  90 degrees from 30 km/h     %6.2f s, radius %.1f m\n"
                  "  sideways grip at 45 km/h    %6.2f g\n",
                  r.centreOfMassHeight, r.accelLoadFront, r.accelLoadRear, r.brakeLoadFront, r.brakeLoadRear, r.to100,
                  r.to200, r.topSpeed, r.topGear, r.toLimit, r.brakeDistance, r.brakeTime, r.frontTurningShare * 100,
                  r.takeOffSpeed, r.airTime, r.jumpDistance, r.landingKept() * 100, r.boostGain(), r.boostSpeed,
                  r.plainSpeed, r.turnFull, r.turnHalf, r.turnLight, r.cornerTime, r.cornerRadius, r.sideGrip);
    // Copied out here because the rows below reuse the buffer.
    std::string out = buf;
    for (const RideFeel::TurnIn* t : {&r.turnIn35, &r.turnIn50, &r.turnIn65}) {
        std::snprintf(buf, sizeof buf,
                      "  full steer from %2.0f km/h      course 90 degrees in %.2f s, radius %.1f m, at %.0f km/h;"
                      " heading off the course up to %.0f degrees; released: %.1f degrees back, %.0f off\n",
                      t->fromKmh, t->time, t->radius, t->speedAfter, t->drift, t->swingBack, t->driftAfter);
        out += buf;
    }
    for (const RideFeel::Tap* t : {&r.tapReleased, &r.tapHeld, &r.tap65Released, &r.tap65Held}) {
        std::snprintf(buf, sizeof buf,
                      "  0.5 s tap at %2.0f, throttle %-8s course %.0f degrees, %.1f back, heading off it up to %.0f\n",
                      t->fromKmh, t->throttle ? "held" : "released", t->course, t->swingBack, t->drift);
        out += buf;
    }
    return out;
}

}  // namespace bc::ride
