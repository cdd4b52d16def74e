/*
 * Copies the bike's drive state into one JSON object and leaves the bike unchanged. BikeControl
 * names the function a friend, which is what lets it read private fields such as accel, slip and
 * wantedRPM. The keys repeat the field names, so renaming one here changes the trace's format.
 */
#include "bike/bike_trace.h"

namespace bc {

nlohmann::json bikeTrace(const BikeControl& b) {
    nlohmann::json j;
    j["speed"] = b.speed;
    j["grounded"] = b.grounded;
    j["crash"] = b.crash;
    j["steer"] = b.steer;
    j["brake"] = b.brake;
    j["shift"] = b.shift;
    j["Backward"] = b.Backward;
    j["curTorque"] = b.curTorque;
    j["powerShift"] = b.powerShift;
    j["currentGear"] = b.currentGear;
    j["NeutralGear"] = b.NeutralGear;
    j["motorRPM"] = b.motorRPM;
    j["accel"] = b.accel;
    j["slip"] = b.slip;
    j["wantedRPM"] = b.wantedRPM;
    j["shiftTime"] = b.shiftTime;
    j["shifting"] = b.shifting;
    j["shifmotor"] = b.shifmotor;
    j["Wheelie"] = b.Wheelie;
    j["MotorRotation"] = b.MotorRotation;
    j["steer2"] = b.steer2;
    j["Pitch"] = b.Pitch;
    j["temp"] = b.temp;
    const Vec3 p = b.gameObject().transform().position();
    j["position"] = {p.x, p.y, p.z};
    // Starting from an explicit array makes an unbuilt bike yield [] here, not null.
    nlohmann::json wheels = nlohmann::json::array();
    for (const WheelComponent& w : b.wheels) {
        // Skipping shortens the array.
        if (!w.collider) continue;  // not set up yet
        wheels.push_back({{"motorTorque", w.collider->motorTorque},
                          {"brakeTorque", w.collider->brakeTorque},
                          {"steerAngle", w.collider->steerAngle},
                          {"rpm", w.collider->rpm()}});
    }
    j["wheels"] = std::move(wheels);
    return j;
}

}  // namespace bc
