#pragma once
// The city: a grid of streets with kerbed pavements and building blocks in four districts (old
// town, centre, harbour, residential), a park with grass, paths, ramps and a pond, a river
// along the east side, street furniture, roadworks (hazards), slow-motion zones and ten
// checkpoint gates across streets. Everything is a list of axis-aligned pieces, so the same
// description makes the scene and the route report. No two pieces share a face: where boxes
// meet, one reaches into the other by a few centimetres.
#include <array>
#include <string>
#include <vector>

#include "tools/worldgen/scene_json.h"

namespace worldgen {

// Slab: a walkable raised surface (kerb, pavement). Roof: drawn only, on a building. Decal: a
// flat mark on the road, drawn only. Prop: street furniture made by `model`, solid.
enum class Kind { Ground, Dirt, Building, Wall, Water, Hazard, Ramp, Slide, Tree, Slab, Roof, Decal, Prop };

struct Piece {
    Kind kind;
    std::string name;
    V3 center;  // centre of the box; the foot of a ramp, a tree or a prop
    V3 size;
    float yaw = 0;  // degrees about y; ramps, roofs and props turn
    Rgba color;
    std::string surface;  // what the material is made of
    std::string model;    // a prop's model; "ramp" for a sloping roof
    float margin = 0;     // room that routes and the police leave round a tree or prop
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
    static constexpr float kKerb = 0.3f;      // the kerb stone's width
    static constexpr float kPavementTop = 0.08f;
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
