#pragma once
// The city: a grid of streets with building blocks, a park with a dirt track, ramps and a
// pond, a river along the east side, roadworks (hazards), slow-motion zones and ten
// checkpoint bays. Everything is a list of axis-aligned pieces, so the same description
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
    V3 position;    // on the ground, where the arrow points
    float yaw = 0;  // the gate's x axis runs along the street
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
    // A checkpoint bay: a notch into the block beside the street.
    static constexpr float kBayDepth = 20.0f;   // from the street's edge
    static constexpr float kBayLength = 44.0f;
    // The checkpoint's trigger volume, in the gate's frame (x along the street).
    static constexpr float kGateWidth = 12.0f;  // along the street
    static constexpr float kGateDepth = 10.0f;  // across, starting 6 m into the bay
    static constexpr float kGateHeight = 8.0f;
    static constexpr float kGateInset = 11.0f;  // street edge to gate centre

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
