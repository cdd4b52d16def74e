#pragma once
// The city: a grid of streets with building blocks, a park with a dirt track, ramps and a
// pond, a river along the east side, roadworks (hazards), slow-motion zones and ten
// checkpoint gates across streets. Everything is a list of axis-aligned pieces, so the same description
// makes the scene and the route report.
#include <array>
#include <string>
#include <vector>

#include "tools/worldgen/scene_json.h"

namespace worldgen {

enum class Kind { Ground, Dirt, Building, Wall, Water, Hazard, Ramp, Slide, Tree };

struct Piece {
    Kind kind;
    std::string name;
    V3 center;  // centre of the box; a ramp's foot
    V3 size;
    float yaw = 0;  // degrees about y; only ramps turn
    Rgba color;
};

struct Checkpoint {
    V3 position;    // on the ground in the middle of its street, where the arrow points
    float yaw = 0;  // 0: the street runs along x; 90: along z
};

struct Spawn {
    V3 position;
    float yaw;
};

struct City {
    // Grid of street centre lines: kLines lines each way, kPitch apart, centred on 0.
    static constexpr int kLines = 7;
    static constexpr float kPitch = 110.0f;
    static constexpr float kStreet = 20.0f;   // paved width
    static constexpr float kSetback = 4.0f;   // pavement between street and facades
    static constexpr float kRiverWidth = 40.0f;
    // A checkpoint's trigger volume spans its street; in the gate's frame x runs along the
    // street and z across it.
    static constexpr float kGateAlong = 8.0f;
    static constexpr float kGateAcross = kStreet + 2 * kSetback;
    static constexpr float kGateHeight = 8.0f;

    // Centre line k, or a point between lines for a fractional k.
    static float line(float k) { return (k - (kLines - 1) * 0.5f) * kPitch; }
    static float ringEdge() { return line(kLines - 1) + kStreet * 0.5f; }

    std::vector<Piece> pieces;
    std::array<Checkpoint, 10> checkpoints{};
    Spawn start{};
    std::vector<Spawn> police;

    static City build();
};

const char* tagOf(Kind k);
// Solid to a rider (and carved out of the navigation mesh).
bool isObstacle(Kind k);

}  // namespace worldgen
