#pragma once
// A route on the ground: the corners of a navigation path, flattened to the ground plane,
// with the arithmetic the autopilot rides it by (projection, look-ahead point, corners).
#include <functional>
#include <vector>

#include "platform/geometry.h"

namespace bc::autopilot {

struct Corner {
    float at;     // distance along the route
    float turn;   // degrees of heading change, 0 .. 180
};

class Route {
public:
    Route() = default;
    // `points` from the start to the goal; heights are dropped.
    explicit Route(const std::vector<Vec3>& points);
    // The same in place, keeping the room this route has.
    void assign(const std::vector<Vec3>& points);
    // Room for routes of up to `points` points.
    void reserve(std::size_t points);

    bool empty() const { return points_.size() < 2; }
    float length() const { return cum_.empty() ? 0.0f : cum_.back(); }
    const std::vector<Vec3>& points() const { return points_; }
    Vec3 goal() const { return points_.back(); }

    // Distance along the route of the route point nearest to `p`, looking no further back
    // than `from` (so that a route crossing itself is followed in order).
    float project(Vec3 p, float from = 0) const;
    Vec3 at(float s) const;
    // The heading of the segment at `s`, a unit vector on the ground.
    Vec3 direction(float s) const;
    float distanceTo(Vec3 p, float s) const;
    const std::vector<Corner>& corners() const { return corners_; }

private:
    std::vector<Vec3> points_;
    std::vector<float> cum_;
    std::vector<Vec3> dirs_;  // each segment's heading
    std::vector<Corner> corners_;
    std::vector<float> turns_;  // room for the turns while the corners are found
};

// Moves each inner corner of a string-pulled path away from the inside of its turn, where
// the obstacle it wraps stands, by up to `margin`: the path's corners touch obstacles at the
// mesh's agent radius, a bike wants more room than that. A corner moves by less when the
// turn is slight, and never by more than a third of its shorter neighbouring segment.
std::vector<Vec3> keepClear(const std::vector<Vec3>& path, float margin);
// The same into `out` (not `path`), keeping the room it has: none of these allocates once its
// buffers are big enough.
void keepClear(const std::vector<Vec3>& path, float margin, std::vector<Vec3>& out);

// A look from a point of a route, square to it: `distance` is how far along `dir` the nearest
// hazard lies, 1e9 for none.
struct SideLook {
    Vec3 from{0, 0, 0}, dir{0, 0, 0};
    float distance = 1e9f;
};
// Working room of keepFromHazards: its looks, right then left of each point it may move, and
// where in the result each such point is.
struct HazardLooks {
    std::vector<SideLook> looks;
    std::vector<std::size_t> points;
};

// Resamples the first `reach` metres of the path every `step` metres and moves each sample
// sideways so that it keeps `clearance` from the hazards that `distance(point, direction)`
// finds to its left and right, as far as the room on the other side allows; between hazards
// on both sides it takes the middle. The first point stays; the rest of the path follows as it
// was.
std::vector<Vec3> keepFromHazards(const std::vector<Vec3>& path, float reach, float step, float clearance,
                                  const std::function<float(Vec3, Vec3)>& distance);
// The same, with every look made at once by `lookAll`, which fills in their distances.
void keepFromHazards(const std::vector<Vec3>& path, float reach, float step, float clearance,
                     const std::function<void(std::vector<SideLook>&)>& lookAll, HazardLooks& room,
                     std::vector<Vec3>& out);

// The path cut where it first comes `depth` metres inside a region (a checkpoint's volume,
// which counts as reached on entry), so the bike aims to cross its edge rather than ride to its
// middle. The path is left whole when it never enters.
std::vector<Vec3> cutInside(const std::vector<Vec3>& path, const std::function<bool(Vec3)>& inside, float depth);
void cutInside(const std::vector<Vec3>& path, const std::function<bool(Vec3)>& inside, float depth,
               std::vector<Vec3>& out);

// The speed (m/s) to ride at now, `s` along `route`, so that braking at `brake` m/s^2 gets
// each corner ahead down to the speed it can be taken at, and the goal down to `goalSpeed`.
struct SpeedLimits {
    float top = 60;        // on a straight
    float brake = 6;       // planned deceleration
    float quarter = 12;    // a right-angle corner
    float hairpin = 6;     // turning back
    float goalSpeed = 12;
};
float cornerSpeed(float turnDegrees, const SpeedLimits& limits);
float plannedSpeed(const Route& route, float s, const SpeedLimits& limits);

// How long riding `route` from its start at `v0` takes: driving at `accel(v)` m/s^2 up to
// the speeds the corners and the goal allow, braking at `limits.brake` before them.
float rideTime(const Route& route, float v0, const SpeedLimits& limits, const std::function<float(float)>& accel);
// The same with `scratch` for its working room.
float rideTime(const Route& route, float v0, const SpeedLimits& limits, const std::function<float(float)>& accel,
               std::vector<float>& scratch);

// Whether the path comes, at any point `step` metres apart, where `inside` says.
bool passesThrough(const std::vector<Vec3>& path, const std::function<bool(Vec3)>& inside, float step);

// Signed angle (degrees) from heading `from` to heading `to` about the up axis; positive
// turns right (towards +x when facing +z).
float signedAngle(Vec3 from, Vec3 to);

}  // namespace bc::autopilot
