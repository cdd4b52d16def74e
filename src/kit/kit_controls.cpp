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
    // The one bindings table: the input layer, the settings screen, the help page and the
    // README's table all read it. The arrows and WASD ramp the axes; a controller's left stick
    // steers, its triggers and stick ride; the hand brake, boost, reverse and gears sit on its
    // face and shoulder buttons.
    namespace sc = scancodes;
    using FA = FrontEndAction;
    c.bindings = {
        {"throttle", "Throttle", "Vertical", 1, "", 0, FA::None, {sc::Up, sc::W}, {"+righttrigger", "-lefty"}, {"throttle"}},
        // Brake also holds the reverse key: held on at a stop, it backs the bike up (out of a wall).
        {"brake", "Brake; held at a stop, back up", "Vertical", -1, "", keys::O, FA::None, {sc::Down, sc::S}, {"+lefttrigger", "+lefty"}, {"backPedal"}},
        {"steerLeft", "Steer left", "Horizontal", -1, "", 0, FA::None, {sc::Left, sc::A}, {"-leftx", ""}, {"steerLeft"}},
        {"steerRight", "Steer right", "Horizontal", 1, "", 0, FA::None, {sc::Right, sc::D}, {"+leftx", ""}, {"steerRight"}},
        // The hand brake also holds Space, which a waiting car reads as the start.
        {"handBrake", "Hand brake", "", 0, "Jump", keys::Space, FA::None, {sc::Space, 0}, {"a", ""}, {"handBrake"}},
        {"boost", "Boost", "", 0, "", keys::LeftShift, FA::None, {sc::LeftShift, sc::RightShift}, {"x", ""}, {"boost"}},
        {"reverse", "Reverse (hold with Brake)", "", 0, "", keys::O, FA::None, {sc::O, 0}, {"b", ""}, {"reverse"}},
        {"gearUp", "Gear up", "", 0, "", keys::PageUp, FA::None, {sc::PageUp, 0}, {"rightshoulder", ""}, {"gearUp"}},
        {"gearDown", "Gear down", "", 0, "", keys::PageDown, FA::None, {sc::PageDown, 0}, {"leftshoulder", ""}, {"gearDown"}},
        {"camera", "Camera", "", 0, "", 0, FA::Camera, {sc::C, 0}, {"y", ""}, {"camera"}},
        {"pause", "Pause, resume", "", 0, "", 0, FA::Pause, {sc::P, 0}, {"start", ""}, {}},
    };
}

}  // namespace bc
