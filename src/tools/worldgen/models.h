#pragma once
// Models made of the mesh library's primitives: the bike and its rider, the police car, the
// checkpoint gate. Each model is an object tree; scenes add the components that make it
// behave.
#include <string>

#include "tools/worldgen/scene_json.h"

namespace worldgen {

// Wheel geometry shared by the model and the bike's settings.
struct BikeDims {
    static constexpr float kWheelRadius = 0.3f;
    static constexpr float kWheelBase = 1.44f;      // axle to axle
    static constexpr float kAxleHeight = 0.42f;     // wheel centre above the root, at rest
};

// The visible bike: "MainBody" (body, tank, seat, engine, the handlebar "BikeSteer" and the
// rider "Rider"), and "AxleFront"/"AxleBack" with the wheels "WheelFront"/"WheelBack" whose
// tyres are "TyreFront"/"TyreRear". The painted body is "BikeBody". With `prefix` the ids
// are prefixed (the menu's bike).
Obj bikeMainBody(const std::string& prefix, bool withRider);
Obj bikeAxle(const std::string& prefix, bool front, bool withCollider);

// A rider in riding pose, as a child of the bike's main body.
Obj rider(const std::string& name);

// Templates (assets/templates/NAME.json).
J policeCarTemplate();
J checkpointGateTemplate();

inline constexpr Rgba kBlack{0.06f, 0.06f, 0.07f, 1};
inline constexpr Rgba kChrome{0.75f, 0.76f, 0.78f, 1};
inline constexpr Rgba kDefaultPaint{0.59f, 0.0f, 0.0f, 1};

}  // namespace worldgen
