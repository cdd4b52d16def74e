#pragma once
// The bike's fields for the run trace, under the names the game gives them.
#include <nlohmann/json.hpp>

#include "bike/BikeControl.h"

namespace bc {

// An object with the drive state, `position` [x, y, z] and `wheels`: [front, rear], each with
// motorTorque, brakeTorque, steerAngle and rpm.
nlohmann::json bikeTrace(const BikeControl& bike);

}  // namespace bc
