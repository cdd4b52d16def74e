#include "kit/kit_controls.h"

#include <memory>

#include "kit/BikeCamera.h"
#include "kit/touch_layout.h"
#include "platform/loaded_carriers.h"

namespace bc {

namespace {

// The touch-controls side of a press is already in the front end's input; only the handlers
// are wanted.
struct NoInput {
    void setAxis(const std::string&, float) {}
    void setButton(const std::string&, bool) {}
    void setKey(int, bool) {}
    void pressKey(int) {}
};

using Cameras = LoadedCarriers<BikeCamera>;

// The first active camera-and-dashboard component.
BikeCamera* shownCamera(const Engine& engine, const Cameras& carriers) {
    return carriers.first(engine, [](const BikeCamera&) { return true; });
}

// The same, when it has a bike to show.
BikeCamera* riddenCamera(const Engine& engine, const Cameras& carriers) {
    BikeCamera* camera = shownCamera(engine, carriers);
    return camera && camera->bike ? camera : nullptr;
}

}  // namespace

void addKitControls(FrontEndControls& c) {
    c.onScreen = touchLayout();
    auto carriers = std::make_shared<Cameras>();
    c.sceneLoaded.push_back([carriers](const Engine& engine) { carriers->find(engine); });
    c.driving = [carriers](const Engine& engine) { return shownCamera(engine, *carriers) != nullptr; };
    c.dashboard = [carriers](const Engine& engine) -> const Dashboard* {
        const BikeCamera* camera = riddenCamera(engine, *carriers);
        return camera ? &camera->dashboard : nullptr;
    };
    c.pressControl = [carriers](Engine& engine, const TouchControl& control, bool down) {
        // Handlers write to the camera's bike.
        NoInput none;
        pressTouchControl(control, down, none, riddenCamera(engine, *carriers));
    };
    // The arrows and WASD ramp the axes; a controller's left stick steers, its triggers and
    // stick ride; the hand brake, boost, reverse and gears sit on its face and shoulder buttons.
    c.bindings.axisKeys = {{"Horizontal", {keys::Left, 'a'}, {keys::Right, 'd'}},
                           {"Vertical", {keys::Down, 's'}, {keys::Up, 'w'}}};
    c.bindings.buttonKeys = {{"Jump", keys::Space}};
    c.bindings.padButtons = {{"a", keys::Space}, {"x", keys::LeftShift}, {"b", keys::O},
                             {"rightshoulder", keys::PageUp}, {"leftshoulder", keys::PageDown}};
    c.bindings.padAxes = {{"Horizontal", "leftx", 1}, {"Vertical", "lefty", -1},
                          {"Vertical", "righttrigger", 1}, {"Vertical", "lefttrigger", -1}};
    c.help.insert(c.help.end(), {
        {"Throttle, brake", "Up / Down, W / S", "Left stick, triggers", {"throttle", "backPedal"}, ""},
        {"Steer", "Left / Right, A / D", "Left stick", {"steerLeft", "steerRight"}, ""},
        {"Hand brake", "Space", "A", {"handBrake"}, ""},
        {"Boost", "Shift", "X", {"boost"}, ""},
        {"Reverse (standing)", "O", "B", {"reverse"}, ""},
        {"Gear up, down", "Page Up, Page Down", "RB, LB", {"gearUp", "gearDown"}, ""},
        {"Camera", "C", "Y", {"camera"}, ""},
    });
}

}  // namespace bc
