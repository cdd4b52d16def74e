#pragma once
// Models made of the mesh library's primitives: the bike and its rider, the police car, the
// checkpoint gate, trees and street furniture. Each model is an object tree; scenes add the
// components that make it behave.
#include <string>

#include "tools/worldgen/scene_json.h"

namespace worldgen {

// Wheel geometry shared by the model and the bike's settings.
struct BikeDims {
    static constexpr float kWheelRadius = 0.3f;
    static constexpr float kWheelBase = 1.44f;      // axle to axle
    static constexpr float kAxleHeight = 0.42f;     // wheel centre above the model's foot
    // The ridden bike's root sits this far above the model's foot, at the body's middle, so
    // that the bike's centre of mass (0.6 m under the root) is where a motorbike has it.
    static constexpr float kRootHeight = 1.2f;
};

// The visible bike, as the bike kit expects it: "MainBody" (body, seat, engine; the
// handlebar "BikeSteer", which carries "AxleFront"; "AxleBack"; the rider "Rider"). The
// wheels "WheelFront"/"WheelBack" hang on the axles, with tyres "TyreFront"/"TyreRear"; the
// painted body is "BikeBody". With `prefix` every name is prefixed (the menu's bike);
// `withColliders` makes the ridden bike: colliders a wrecked bike rolls on, and the body's and
// rider's animation controllers.
Obj bikeMainBody(const std::string& prefix, bool withRider, bool withColliders);

// A rider in riding pose, as a child of the bike's main body; `animated` gives it the
// animation controller the crash drives.
Obj rider(const std::string& name, bool animated);

// Street furniture, standing on its foot with its front (+z) to the street: "lamp", "bench",
// "bin", "busstop". `propSize` is the room it takes on the pavement, standing on the foot;
// `propCollider` the box the bike hits, in the prop's own frame.
Obj streetProp(const std::string& name, const std::string& model);
V3 propSize(const std::string& model);
struct PropBox {
    V3 center, size;
};
PropBox propCollider(const std::string& model);

// A tree: a trunk of `height` and `trunk` across, standing on its foot, and a crown.
Obj tree(const std::string& name, float height, float trunk);

// Templates (assets/templates/NAME.json).
J policeCarTemplate();
J checkpointGateTemplate();

inline constexpr Rgba kBlack{0.06f, 0.06f, 0.07f, 1};
inline constexpr Rgba kChrome{0.75f, 0.76f, 0.78f, 1};
inline constexpr Rgba kDefaultPaint{0.59f, 0.0f, 0.0f, 1};
inline constexpr Rgba kDarkGrey{0.2f, 0.2f, 0.23f, 1};

}  // namespace worldgen
