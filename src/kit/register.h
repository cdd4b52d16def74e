#pragma once

namespace bc {

// Registers the motorbike kit's components: "BikeCamera", "BikerAnimation", "BikeSwitcher",
// "Skidmarks" and "WheelSkidmarks". Safe to call more than once.
void registerKitComponents();

}  // namespace bc
