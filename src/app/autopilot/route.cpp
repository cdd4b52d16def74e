/*
 * Flattens a navigation path to the ground and works out from it where the bike should be, which
 * way it heads and how fast it may go. Route::assign builds the points, the running distances, the
 * headings and the corners in that order, and the queries by distance read those arrays without
 * changing them. plannedSpeed and rideTime both take a corner's limit from cornerSpeed and allow
 * for braking with v² = u² + 2·a·d. The path functions work on plain point lists before a Route is
 * made and write to an output separate from their input.
 */
#include "app/autopilot/route.h"

#include <algorithm>
#include <cmath>

namespace bc::autopilot {

namespace {

constexpr float kDegrees = 57.2957795f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Gives a zero vector for anything shorter than 1e-6 instead of dividing by it; keepClear relies
// on that zero to recognise a corner that does not turn.
Vec3 unit(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 0};
}

float len(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Corners closer together than this count as one turn when choosing a speed: a string-pulled
// path often rounds one street corner with two or three small bends.
constexpr float kTurnWindow = 20.0f;

}  // namespace

float rideTime(const Route& route, float v0, const SpeedLimits& l, const std::function<float(float)>& accel) {
    std::vector<float> cap;
    return rideTime(route, v0, l, accel, cap);
}

// Samples the route about every 2 m and makes three passes: corner and goal limits, then braking
// from the end backwards, then acceleration forwards while adding up the time. An empty route has
// length 0, so it gets one step of no length and takes 0 seconds.
float rideTime(const Route& route, float v0, const SpeedLimits& l, const std::function<float(float)>& accel,
               std::vector<float>& cap) {
    constexpr float kStep = 2.0f;
    // Rounding up makes the steps fill the route exactly: 101 m gives 51 steps of about 1.98 m.
    const int n = std::max(1, static_cast<int>(std::ceil(route.length() / kStep)));
    const float ds = route.length() / static_cast<float>(n);
    cap.assign(static_cast<std::size_t>(n) + 1, l.top);
    for (const Corner& c : route.corners()) {
        // A corner goes to its nearest sample; where several share one, the slowest wins.
        const auto i = static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(c.at / ds)), 0, n));
        cap[i] = std::min(cap[i], cornerSpeed(c.turn, l));
    }
    cap.back() = std::min(cap.back(), l.goalSpeed);
    // Must run from the end, since each sample depends on the one after it. With braking at 6 m/s²
    // and 2 m steps, a limit of 12 allows sqrt(144 + 24), about 12.96, one step earlier.
    for (int i = n - 1; i >= 0; --i) {
        const auto k = static_cast<std::size_t>(i);
        cap[k] = std::min(cap[k], std::sqrt(cap[k + 1] * cap[k + 1] + 2 * l.brake * ds));
    }
    float v = std::min(v0, cap[0]), t = 0;
    for (std::size_t i = 1; i < cap.size(); ++i) {
        // The floor of 0.05 m/s² keeps the speed growing from a standstill even when `accel` gives
        // zero or less.
        const float next = std::min(cap[i], std::sqrt(v * v + 2 * std::max(accel(v), 0.05f) * ds));
        // Distance over mean speed: 2 m between 10 and 12 m/s takes 4 / 22, about 0.18 s. The
        // floor of 0.5 prevents a division by zero.
        t += 2 * ds / std::max(v + next, 0.5f);
        v = next;
    }
    return t;
}

// Each segment is sampled from its own start, so the spacing begins anew at every corner, and the
// last point is tested separately because a sample rarely lands on it. `step` must be above zero
// for the loop to advance.
bool passesThrough(const std::vector<Vec3>& path, const std::function<bool(Vec3)>& inside, float step) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i], d = path[i + 1] - a;
        const float l = len(d);
        for (float s = 0; s <= l; s += step)
            if (inside(l > 0 ? a + d * (s / l) : a)) return true;
    }
    return !path.empty() && inside(path.back());
}

// The lengths of the headings cancel out in atan2, so they need not be unit vectors. From +z to +x
// the cross product is 1 and the dot product 0, which gives +90.
float signedAngle(Vec3 from, Vec3 to) {
    const float cross = from.z * to.x - from.x * to.z;
    const float dot = from.x * to.x + from.z * to.z;
    return std::atan2(cross, dot) * kDegrees;
}

Route::Route(const std::vector<Vec3>& points) { assign(points); }

void Route::reserve(std::size_t points) {
    points_.reserve(points);
    cum_.reserve(points);
    corners_.reserve(points);
    turns_.reserve(points);
    dirs_.reserve(points);
}

void Route::assign(const std::vector<Vec3>& points) {
    points_.clear();
    corners_.clear();
    for (Vec3 p : points) {
        const Vec3 q = flat(p);
        // Points within 5 cm of the last one kept are dropped, so no segment is too short to have
        // a heading. This can drop the final point too, which leaves goal() up to 5 cm from the
        // path's end.
        if (!points_.empty() && len(q - points_.back()) < 0.05f) continue;
        points_.push_back(q);
    }
    cum_.assign(points_.size(), 0.0f);
    for (std::size_t i = 1; i < points_.size(); ++i) cum_[i] = cum_[i - 1] + len(points_[i] - points_[i - 1]);
    // The rider asks for headings many times a frame: each segment's is worked out once.
    dirs_.clear();
    for (std::size_t i = 1; i < points_.size(); ++i) dirs_.push_back(unit(points_[i] - points_[i - 1]));
    std::vector<float>& signedTurns = turns_;
    signedTurns.clear();
    // Entry i is the turn at point i + 1, since the first and last points have none; hence the
    // shifted indices into cum_ below.
    for (std::size_t i = 1; i + 1 < points_.size(); ++i)
        signedTurns.push_back(signedAngle(unit(points_[i] - points_[i - 1]), unit(points_[i + 1] - points_[i])));
    for (std::size_t i = 0; i < signedTurns.size(); ++i) {
        float sum = 0;
        // Adds the signed turns up to 20 m ahead. Two right bends of 45 degrees 8 m apart make the
        // first corner 90 and the second 45, while a right and a left of 30 cancel at the first
        // and leave 30 at the second.
        for (std::size_t j = i; j < signedTurns.size() && cum_[j + 1] - cum_[i + 1] <= kTurnWindow; ++j) sum += signedTurns[j];
        corners_.push_back({cum_[i + 1], std::min(180.0f, std::fabs(sum))});
    }
}

// Tries every segment that does not end before `from` and keeps the nearest point, the earlier one
// on a tie. When `from` lies past the end no segment qualifies and `from` itself comes back.
float Route::project(Vec3 p, float from) const {
    if (points_.size() < 2) return 0;
    p = flat(p);
    float best = from, bestD = 1e30f;
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        if (cum_[i + 1] < from) continue;
        const Vec3 a = points_[i], ab = points_[i + 1] - a;
        const float l2 = ab.x * ab.x + ab.z * ab.z;
        float t = l2 > 0 ? ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / l2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        // On the segment holding `from` the nearest point may lie behind it. It is then moved up
        // to `from`, and the distance is measured to that moved point, not to the one behind.
        const float s = std::max(from, cum_[i] + t * (cum_[i + 1] - cum_[i]));
        const float d = len(p - at(s));
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    return best;
}

// The distances along the route only grow, so the first segment that reaches `s` is found by
// halving; the comparisons are written so that a distance that is not a number falls to the end.
Vec3 Route::at(float s) const {
    if (points_.empty()) return {0, 0, 0};
    if (s <= 0) return points_.front();
    // Starting at the second entry guarantees a segment before the one found. With distances 0,
    // 10, 25 and s = 12 it finds 25, so the point is 2/15 along the second segment.
    const auto end = std::partition_point(cum_.begin() + 1, cum_.end(), [s](float c) { return !(s <= c); });
    if (end == cum_.end()) return points_.back();
    const auto i = static_cast<std::size_t>(end - cum_.begin()) - 1;
    const float seg = cum_[i + 1] - cum_[i];
    const float t = seg > 0 ? (s - cum_[i]) / seg : 0;
    return points_[i] + (points_[i + 1] - points_[i]) * t;
}

Vec3 Route::direction(float s) const {
    if (points_.size() < 2) return {0, 0, 1};
    // Leaves out the last distance, so anything past the end keeps the last segment's heading.
    // Exactly on a corner the heading is that of the segment after it, as the strict comparison
    // moves on.
    const auto end = std::partition_point(cum_.begin() + 1, cum_.end() - 1, [s](float c) { return !(s < c); });
    return dirs_[static_cast<std::size_t>(end - cum_.begin()) - 1];
}

float Route::distanceTo(Vec3 p, float s) const { return len(flat(p) - at(s)); }

std::vector<Vec3> keepClear(const std::vector<Vec3>& path, float margin) {
    std::vector<Vec3> out;
    keepClear(path, margin, out);
    return out;
}

void keepClear(const std::vector<Vec3>& path, float margin, std::vector<Vec3>& out) {
    out = path;
    // Reads only `path` while writing `out`, so moving one corner does not alter the turn or the
    // segment lengths seen by the next.
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const Vec3 in = path[i] - path[i - 1], outSeg = path[i + 1] - path[i];
        const Vec3 a = unit(in), b = unit(outSeg);
        // The difference of the two headings points into the turn, so subtracting it moves the
        // corner outwards.
        const Vec3 inside = unit(b - a);
        if (len(inside) == 0) continue;
        const float turn = std::fabs(signedAngle(a, b));
        // The full margin applies from 45 degrees up. With a margin of 1.5 a 30 degree turn gives
        // 1.0, and a neighbouring segment of 2.4 m cuts that to 0.8.
        const float shift = std::min({margin * std::min(1.0f, turn / 45.0f), len(in) / 3, len(outSeg) / 3});
        out[i] = path[i] - inside * shift;
    }
}

std::vector<Vec3> keepFromHazards(const std::vector<Vec3>& path, float reach, float step, float clearance,
                                  const std::function<float(Vec3, Vec3)>& distance) {
    std::vector<Vec3> out;
    HazardLooks room;
    auto lookAll = [&](std::vector<SideLook>& looks) {
        for (SideLook& l : looks) l.distance = distance(l.from, l.dir);
    };
    keepFromHazards(path, reach, step, clearance, lookAll, room, out);
    return out;
}

void keepFromHazards(const std::vector<Vec3>& path, float reach, float step, float clearance,
                     const std::function<void(std::vector<SideLook>&)>& lookAll, HazardLooks& room,
                     std::vector<Vec3>& out) {
    if (path.size() < 2) {
        out = path;
        return;
    }
    // The points first, each that may move with a look to either side of it...
    room.looks.clear();
    room.points.clear();
    // Remembers an index rather than a reference, because `out` may still grow and move its
    // points. Look 2k is to the right of point k and 2k + 1 to its left, so `lookAll` must keep
    // their order and number.
    auto beside = [&](Vec3 p, Vec3 right) {
        room.points.push_back(out.size());
        out.push_back(p);
        room.looks.push_back({p, right});
        room.looks.push_back({p, right * -1.0f});
    };
    out.clear();
    out.push_back(path.front());
    float travelled = 0;
    std::size_t i = 0;
    for (; i + 1 < path.size() && travelled < reach; ++i) {
        const Vec3 a = path[i], seg = path[i + 1] - a;
        const float l = len(seg);
        if (l < 1e-3f) continue;
        const Vec3 dir = seg * (1 / l), right{dir.z, 0, -dir.x};
        for (float s = step; s < l && travelled + s < reach; s += step) beside(a + dir * s, right);
        travelled += l;
        // The goal stays where it is: it is inside a checkpoint, not beside a hazard.
        if (i + 2 == path.size()) out.push_back(path[i + 1]);
        else beside(path[i + 1], right);
    }
    // The start of the segment the loop stopped at is already in `out` as the end of the previous
    // one, so copying resumes one point later.
    for (++i; i < path.size(); ++i) out.push_back(path[i]);

    // ...then every look at once, and the moves.
    lookAll(room.looks);
    for (std::size_t k = 0; k < room.points.size(); ++k) {
        Vec3& p = out[room.points[k]];
        const Vec3 right = room.looks[2 * k].dir;
        const float r = room.looks[2 * k].distance, l = room.looks[2 * k + 1].distance;
        // With hazards 1 m right and 3 m left and a clearance of 4, the point moves 1 m left and
        // has 2 m on both sides. With 6 m on the left it moves only 2 m, so that the left keeps
        // its 4.
        if (r < clearance && l < clearance) p = p + right * ((r - l) * 0.5f);
        else if (r < clearance) p = p - right * std::min(clearance - r, std::max(0.0f, l - clearance));
        else if (l < clearance) p = p + right * std::min(clearance - l, std::max(0.0f, r - clearance));
    }
}

std::vector<Vec3> cutInside(const std::vector<Vec3>& path, const std::function<bool(Vec3)>& inside, float depth) {
    std::vector<Vec3> out;
    cutInside(path, inside, depth, out);
    return out;
}

void cutInside(const std::vector<Vec3>& path, const std::function<bool(Vec3)>& inside, float depth,
               std::vector<Vec3>& out) {
    constexpr float kStep = 0.5f;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i], d = path[i + 1] - path[i];
        const float l = len(d);
        for (float s = 0; s < l; s += kStep) {
            const Vec3 p = a + d * (s / l);
            if (!inside(p)) continue;
            out.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            // Never goes past the segment's end: on a 10 m segment first inside at 6, a depth of 2
            // cuts at 8, but first inside at 9 it cuts at 10.
            out.push_back(a + d * (std::min(l, s + depth) / l));
            return;
        }
    }
    out = path;
}

float cornerSpeed(float turn, const SpeedLimits& l) {
    if (turn <= 8) return l.top;
    if (turn <= 90) {
        // 82 is the span from 8 to 90 degrees, so the curve meets `top` at one end and `quarter`
        // at the other. With the default limits a turn of 49 gives f = 0.5 and 12 + 48 / 4 = 24
        // m/s.
        const float f = (90 - turn) / 82;
        return l.quarter + (l.top - l.quarter) * f * f;
    }
    // Falls evenly from `quarter` at 90 to `hairpin` at 180; 135 degrees gives 9 m/s by default.
    return l.hairpin + (l.quarter - l.hairpin) * (180 - turn) / 90;
}

float plannedSpeed(const Route& route, float s, const SpeedLimits& l) {
    float v = l.top;
    auto limit = [&](float distance, float speed) {
        v = std::min(v, std::sqrt(speed * speed + 2 * l.brake * std::max(0.0f, distance)));
    };
    for (const Corner& c : route.corners()) {
        // A corner keeps its limit until it is 2 m behind, so the bike does not speed up while
        // still in it.
        if (c.at < s - 2) continue;
        const float d = c.at - s;
        // Stopping here relies on the corners being in order along the route. By default, braking
        // from 60 m/s to a stop takes 300 m, so corners this far off would not lower the speed.
        if (d > 400) break;
        // The corner's speed is to be reached 4 m before it. A right angle 54 m ahead allows
        // sqrt(144 + 2·6·50), about 27 m/s, by default.
        limit(d - 4, cornerSpeed(c.turn, l));
    }
    limit(route.length() - s, l.goalSpeed);
    return v;
}

}  // namespace bc::autopilot
