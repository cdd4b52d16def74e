/*
 * Keeps the on-screen driving controls in one constant table and gives it out whole or one row at
 * a time. The table lasts as long as the program, so the span and the row pointers stay valid and
 * nobody has to free them. addKitControls hands the span to the front end, and pressTouchControl
 * acts on a single row.
 */
#include "kit/touch_layout.h"

#include <array>

namespace bc {
namespace {

using TI = TouchInput;
using HA = HandlerArg;

// Steering and hand brake under the left thumb, pedals and boost under the right; the
// gear, reverse and camera keys along the top edge.
constexpr std::array<TouchControl, 10> kLayout{{
    {"steerLeft", "<", TI::Axis, "Horizontal", 0, -1, "BikeSteer", HA::Float, -1, 0, "GamePlayPanel", "bottom-left", 90, 90, 130, 130},
    {"steerRight", ">", TI::Axis, "Horizontal", 0, 1, "BikeSteer", HA::Float, 1, 0, "GamePlayPanel", "bottom-left", 250, 90, 130, 130},
    {"handBrake", "BRAKE", TI::Button, "Jump", 0, 0, "BikeHandBrake", HA::Flag, 1, 0, "BrakeButton", "bottom-left", 170, 240, 140, 80},
    {"throttle", "GO", TI::Axis, "Vertical", 0, 1, "BikeAccelForward", HA::Float, 1, 0, "GamePlayPanel", "bottom-right", 90, 110, 130, 170},
    {"backPedal", "STOP", TI::Axis, "Vertical", 0, -1, "BikeAccelBack", HA::Float, -1, 0, "GamePlayPanel", "bottom-right", 250, 90, 130, 130},
    {"boost", "NITRO", TI::Key, "", keys::LeftShift, 0, "BikeShift", HA::Flag, 1, 0, "GamePlayPanel", "bottom-right", 170, 260, 140, 80},
    {"reverse", "R", TI::Key, "", keys::O, 0, "", HA::None, 0, 0, "GamePlayPanel", "top-right", 60, 160, 90, 70},
    {"gearUp", "+", TI::Key, "", keys::PageUp, 0, "", HA::None, 0, 0, "GamePlayPanel", "top-right", 60, 250, 90, 70},
    {"gearDown", "-", TI::Key, "", keys::PageDown, 0, "", HA::None, 0, 0, "GamePlayPanel", "top-right", 60, 330, 90, 70},
    {"camera", "CAM", TI::None, "", 0, 0, "SwitchView", HA::None, 0, 0, "GamePlayPanel", "top-right", 160, 60, 90, 70},
}};

}  // namespace

std::span<const TouchControl> touchLayout() { return kLayout; }

// The id must match a row exactly, case included: "gearUp" gives the eighth row, "gearup" gives
// null, so a caller has to check the result.
const TouchControl* findTouchControl(std::string_view id) {
    // Taken by reference, since the address returned must be that of the table's row and not of a
    // loop copy.
    for (const TouchControl& c : kLayout)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace bc
