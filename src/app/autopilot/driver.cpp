#include "app/autopilot/driver.h"

#include <algorithm>
#include <cmath>

namespace bc::autopilot {

namespace {

constexpr float kRadians = 0.0174532925f;
constexpr float kUnitsPerMetrePerSecond = 2.7f;  // the bike's speed unit
constexpr float kWantedRpmPerThrottle = 5500;    // the drive step's wanted wheel speed at full throttle

float len(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

float Driver::steerFor(const BikeState& bike, Vec3 aim) const {
    const Vec3 to{aim.x - bike.position.x, 0, aim.z - bike.position.z};
    const float alpha = signedAngle(bike.forward, to);
    const float l = std::max(1.0f, len(to));
    // Pure pursuit gives the arc through the aim point; the tyres decide how fast the bike may
    // turn onto it, and the yaw rate it already has is taken off, so that it does not swing past.
    float curvature = 2 * std::sin(std::clamp(alpha, -90.0f, 90.0f) * kRadians) / l;
    if (std::fabs(alpha) > 90) curvature = (alpha > 0 ? 1.0f : -1.0f) / t_.wheelBase;
    const float v = std::max(bike.speed, 1.0f);
    const float maxRate = gripFelt_ / v;
    const float wantedRate = std::clamp(v * curvature, -maxRate, maxRate);
    const float wheel = std::atan(t_.wheelBase * curvature) / kRadians;
    const float units = bike.speed * kUnitsPerMetrePerSecond;
    const float reach = t_.maxSteerAngle * std::min(1.0f, t_.maxSteerAngle / std::max(units, 1.0f));
    return std::clamp(t_.steerGain * wheel / reach + t_.yawGain * (wantedRate - bike.yawRate), -1.0f, 1.0f);
}

SpeedLimits Driver::limits() const {
    SpeedLimits l = t_.limits;
    l.brake = std::min(l.brake, t_.brakeShare * brakeFelt_);
    l.quarter = std::min(l.quarter, std::sqrt(gripFelt_ * t_.quarterRadius));
    l.hairpin = std::min(l.hairpin, std::sqrt(gripFelt_ * t_.hairpinRadius));
    return l;
}

float Driver::accelAt(float v) const {
    const float band = std::clamp(v / 10 - 0.5f, 0.0f, static_cast<float>(accelFelt_.size() - 1));
    const auto i = static_cast<std::size_t>(band);
    const float f = band - static_cast<float>(i);
    return i + 1 < accelFelt_.size() ? accelFelt_[i] * (1 - f) + accelFelt_[i + 1] * f : accelFelt_[i];
}

Controls Driver::drive(const BikeState& bike, const Route& route, float& progress, const std::vector<Mover>& movers,
                       const std::vector<Probe>& probes) {
    Controls c;
    if (route.empty()) return c;
    progress = route.project(bike.position, std::max(0.0f, progress - 3));
    const float dt = bike.time - lastTime_;
    if (braking_ && lastTime_ >= 0 && dt > 0 && dt < 0.25f && bike.speed > 2) {
        const float felt = (lastSpeed_ - bike.speed) / dt;
        brakeFelt_ = std::clamp(brakeFelt_ + 0.05f * (felt - brakeFelt_), 0.3f, 12.0f);
    }
    if (driving_ && lastTime_ >= 0 && dt > 0 && dt < 0.25f) {
        const auto band = static_cast<std::size_t>(std::clamp(lastSpeed_ / 10, 0.0f, 4.0f));
        accelFelt_[band] = std::clamp(accelFelt_[band] + 0.03f * ((bike.speed - lastSpeed_) / dt - accelFelt_[band]), 0.05f, 15.0f);
    }
    // At full lock the yaw rate shows what the tyres hold; rises are believed sooner than falls.
    if (std::fabs(lastSteer_) > 0.95f && bike.speed > 5 && !(bike.time < reverseUntil_)) {
        const float felt = bike.speed * std::fabs(bike.yawRate);
        gripFelt_ = std::clamp(gripFelt_ + (felt > gripFelt_ ? 0.1f : 0.02f) * (felt - gripFelt_), 1.0f, 15.0f);
    }
    lastSpeed_ = bike.speed;
    lastTime_ = bike.time;
    braking_ = driving_ = false;
    const SpeedLimits limits = this->limits();

    // Coming nearer the goal? The way left along the route and off it to the side, so that
    // riding round beside the goal's end does not count.
    const float left = route.length() - progress + route.distanceTo(bike.position, progress);
    if (lastForward_.x != 0 || lastForward_.z != 0) turned_ += signedAngle(lastForward_, bike.forward);
    lastForward_ = bike.forward;
    if (progressAt_ < 0 || left < nearest_ - t_.progressStep) {
        nearest_ = std::min(nearest_, left);
        progressAt_ = bike.time;
        turned_ = 0;
    } else if (std::fabs(turned_) > t_.orbitDegrees && !(bike.time < reverseUntil_)) {
        ++recoveries_;
        turned_ = 0;
        progressAt_ = bike.time;
        recoverUntil_ = bike.time + t_.recoverSeconds;
        replanWanted_ = true;
        if (recoveries_ >= 2) {
            // Slowing down was not enough: back off, turning the nose towards the route.
            reverseUntil_ = bike.time + t_.reverseSeconds;
            reverseSteer_ = steerFor(bike, route.at(progress + t_.lookMin)) > 0 ? -1.0f : 1.0f;
        }
    }

    if (bike.time < reverseUntil_) {
        c.reverse = true;
        c.throttle = -1;
        c.steer = reverseSteer_;
        return c;
    }

    const float look = std::clamp(t_.lookPerSpeed * bike.speed, t_.lookMin, t_.lookMax);
    float target = plannedSpeed(route, progress, limits);
    // Facing away from the route (a new checkpoint behind, or thrown off line): the turn is
    // here and now, though the route shows no corner.
    const float facing = std::fabs(signedAngle(bike.forward, route.direction(progress + 2)));
    if (facing > 30) target = std::min(target, cornerSpeed(facing, limits));
    // Slow enough that the bike turns inside the way it failed to take.
    if (recovering(bike.time))
        target = std::min(target, std::max(2.5f, t_.recoverSpeed - static_cast<float>(recoveries_ - 1)));

    // Hazards on the ground ahead: slow down to stop short of them and lean to the freer side.
    float leftRoom = 1e9f, rightRoom = 1e9f, bias = 0;
    for (const Probe& p : probes) {
        (p.angle < 0 ? leftRoom : rightRoom) = std::min(p.angle < 0 ? leftRoom : rightRoom, p.free);
        if (p.free >= p.range) continue;
        const float danger = 1 - p.free / p.range;
        if (std::fabs(p.angle) <= 12) target = std::min(target, std::sqrt(2 * limits.brake * std::max(0.0f, p.free - 5)));
        const float side = p.angle == 0 ? 0 : (p.angle > 0 ? 1.0f : -1.0f);
        bias -= side * danger * (1.2f - std::fabs(p.angle) / 90);
    }
    for (const Probe& p : probes)
        if (p.angle == 0 && p.free < p.range) bias += (rightRoom > leftRoom ? 1.0f : -1.0f) * (1 - p.free / p.range);

    // Police cars: where each will be over the next seconds against where the bike rides, at
    // its present offset from the route. The bike keeps off the one that comes closest, on a side
    // it holds to while that car is a threat.
    float shift = 0;  // metres right of the route
    float closest = 1e9f;
    const Vec3 here = route.at(progress), dir0 = route.direction(progress);
    const float off = (bike.position.x - here.x) * dir0.z - (bike.position.z - here.z) * dir0.x;
    if (dodges_.size() < movers.size()) dodges_.resize(movers.size());
    const Vec3 start = here + Vec3{dir0.z, 0, -dir0.x} * off;  // where the bike is taken to be now
    for (std::size_t i = 0; i < movers.size(); ++i) {
        const Mover& m = movers[i];
        // A car that cannot come within its passing room over the horizon, however the two move,
        // is no threat: its samples would all be let go below. (Each moves at most its speed times
        // the time, the bike's offset across the route at most twice over; a metre to spare.)
        const float horizon = t_.dodgeHorizon + 0.1f;
        const float widest = m.radius + t_.passingRoom + t_.dodgeHold +
                             std::max(0.0f, t_.followShare * 0.5f * m.accel * horizon * horizon);
        const float closing = (len(m.velocity) + std::fabs(bike.speed)) * horizon + 2 * std::fabs(off) + 1;
        if (len(m.position - start) - closing > widest) continue;
        float worst = 1e9f, when = 0, lateral = 0;
        for (float t = 0; t <= t_.dodgeHorizon; t += 0.1f) {
            const float s = progress + bike.speed * t;
            const Vec3 dir = route.direction(s);
            const Vec3 d = m.position + m.velocity * t - (route.at(s) + Vec3{dir.z, 0, -dir.x} * off);
            const float apart = len(d);
            if (apart < worst) {
                worst = apart;
                when = t;
                lateral = d.x * dir.z - d.z * dir.x;  // positive: the car is to the right of the bike
            }
        }
        // A car that follows the bike turns towards it in the time left: the miss it would make
        // on its heading must be wider by what it can close in that time.
        const float clear = m.radius + t_.passingRoom + t_.followShare * 0.5f * m.accel * when * when;
        Dodge& dodge = dodges_[i];
        const bool dodging = dodge.side != 0 && bike.time - dodge.seen <= t_.dodgeMemory;
        if (worst >= clear + (dodging ? t_.dodgeHold : 0)) continue;
        if (!dodging) {
            // One that follows the bike is passed on the side away from where it is now (it
            // would follow the bike across its own way); one that cannot, away from where it
            // will be.
            const Vec3 now = m.position - bike.position;
            const float side = m.accel > 0 ? now.x * dir0.z - now.z * dir0.x : lateral;
            dodge.side = side > 0 ? -1.0f : 1.0f;
            // Dead ahead: pass on the side with more street, away from where the car drifts.
            if (std::fabs(side) < 1.5f) {
                const Vec3 dir = route.direction(progress + bike.speed * when);
                const float drift = m.velocity.x * dir.z - m.velocity.z * dir.x;  // positive: to the right
                const float room = std::min(rightRoom, bike.roomRight) - std::min(leftRoom, bike.roomLeft);
                dodge.side = std::fabs(room) > 2 ? (room > 0 ? 1.0f : -1.0f) : (drift > 0 ? -1.0f : 1.0f);
            }
        }
        dodge.seen = bike.time;
        if (worst >= closest) continue;
        closest = worst;
        const float need = std::max(0.0f, clear + dodge.side * lateral);
        shift = std::clamp(off + dodge.side * need, -t_.dodgeMax, t_.dodgeMax);
    }
    // Not into a hazard to dodge a car.
    if ((shift > 0 && rightRoom < 12) || (shift < 0 && leftRoom < 12)) shift *= 0.3f;
    const Vec3 along = route.direction(progress + look);
    const Vec3 aim = route.at(progress + look) + Vec3{along.z, 0, -along.x} * shift;
    float steer = steerFor(bike, aim);
    steer = std::clamp(steer + bias, -1.0f, 1.0f);
    target_ = target;

    c.steer = steer;
    lastSteer_ = steer;
    // The rear tyre cannot drive, brake and turn at full strength at once: in a turn the bike
    // coasts instead of braking, and the throttle only holds the wheel near the road speed.
    const bool turning = std::fabs(steer) > 0.4f;
    const float rpmPerMetre = 60 / (2 * 3.14159265f * t_.wheelRadius);
    const float coast = 0.02f;  // too little to drive, enough to release the hold brake
    if (bike.speed > target + 1.5f) {
        c.throttle = turning ? coast : -1;
    } else if (bike.speed > target + 0.3f) {
        c.throttle = turning ? coast : 0;
    } else if (bike.speed < target - 3 && !turning) {
        c.throttle = 1;
    } else {
        // The drive step caps the wheel's speed by the throttle: ask for a little over the target.
        const float wanted = turning ? std::min(target, bike.speed + 1) * 1.05f : target * 1.15f;
        c.throttle = std::clamp(wanted * rpmPerMetre / kWantedRpmPerThrottle, coast, 1.0f);
    }
    braking_ = c.throttle <= -1 && !turning;
    driving_ = c.throttle >= 1 && std::fabs(steer) < 0.2f;
    // Boost to gather speed on a straight: the boost only works above speed 40 (15 m/s).
    c.boost = c.throttle >= 1 && bike.speed > 15.5f && std::fabs(steer) < 0.3f &&
              plannedSpeed(route, progress + 40, limits) > bike.speed + 5;

    // Rolling backwards after backing out (the gearbox may still be in reverse, where any
    // throttle drives backwards): brake to a stop first.
    if (bike.along < -0.5f) {
        c.throttle = -1;
        c.boost = false;
    }

    // Jammed against something: back out, turning the nose towards the route.
    if (c.throttle > 0 && bike.speed < t_.stuckSpeed) {
        if (stuckSince_ < 0) stuckSince_ = bike.time;
        if (bike.time - stuckSince_ > t_.stuckSeconds) {
            reverseUntil_ = bike.time + t_.reverseSeconds;
            reverseSteer_ = steer > 0 ? -1.0f : 1.0f;
            stuckSince_ = -1;
        }
    } else {
        stuckSince_ = -1;
    }
    return c;
}

}  // namespace bc::autopilot
