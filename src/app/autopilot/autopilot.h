#pragma once
// A rider that plays the game through the touch controls only, as a player would: in the
// menu it accepts the privacy notice, opens the level list and presses the highest open
// level; in play it heads for the checkpoint the arrow points at along the navigation mesh,
// keeps off hazards and water, brakes for turns and boosts on straights, and after a level
// it reads the level-complete panel for a few seconds and presses next level. It never moves
// the bike or calls the game's operations other than through the scene's own buttons.
#include <functional>
#include <string>
#include <vector>

#include "app/autopilot/driver.h"
#include "app/autopilot/route.h"
#include "engine/headless/scripted_input.h"
#include "frontends/pilot.h"
#include "platform/engine.h"

namespace bc {

class BikeControl;
class MovePlayer;
class NavMeshAgent;
class RigidBody;
class UIButton;

class Autopilot : public Pilot {
public:
    void attach(EngineLoop& engine, ScriptedInput& input) override;
    // Before each engine frame.
    void frame() override;

    // What it is doing, for traces and tests.
    const std::string& activity() const { return activity_; }
    GameObject* currentTarget() const;
    const autopilot::Route& route() const { return route_; }
    float targetSpeed() const { return driver_.targetSpeed(); }
    // The ways to the current checkpoint weighed when it was chosen, with their ride times.
    const std::string& planNote() const { return planNote_; }

private:
    void sceneChanged();
    void menuStep();
    void rideStep();
    bool pressButtonCalling(const std::string& op, GameObject* within = nullptr);
    void press(UIButton& b);
    GameObject* chooseTarget(const MovePlayer& mission) const;
    // `choose`: weigh ways round afresh (a new checkpoint); else keep the way chosen.
    bool plan(Vec3 from, const GameObject& target, bool choose);
    // The hazards ahead, and into `left` and `right` the room to either side.
    const std::vector<autopilot::Probe>& look(const GameObject& bike, float speed, float& left, float& right);
    MovePlayer* mission() const;
    const std::vector<autopilot::Mover>& police();
    void release();
    void apply(const autopilot::Controls& c);

    EngineLoop* engine_ = nullptr;
    ScriptedInput* input_ = nullptr;
    bool sceneDirty_ = true;
    std::string activity_ = "idle";
    std::string planNote_;
    double nextPress_ = 0;       // real seconds: one press at a time, as a player
    bool levelChosen_ = false;
    bool leaving_ = false;       // next level pressed; the scene is about to change
    double panelSeenAt_ = -1;    // real seconds: when the level-complete panel was first seen

    autopilot::Driver driver_;
    autopilot::Route route_;
    float progress_ = 0;
    ObjectId targetId_ = 0;
    // Looked up once a scene; the mission's id tells whether its object still lives.
    ObjectId missionId_ = 0;
    MovePlayer* mission_ = nullptr;
    BikeControl* bike_ = nullptr;
    const RigidBody* body_ = nullptr;
    struct PoliceCar {
        ObjectId id;
        const NavMeshAgent* agent;
    };
    std::vector<PoliceCar> policeCars_;
    double replanAt_ = 0;        // scaled seconds since the scene was loaded
    Vec3 via_{0, 0, 0};          // the way round chosen for this checkpoint
    bool hasVia_ = false;

    // Whether a ground point lies in the footprint of an object's box collider.
    struct Footprint {
        Footprint() = default;
        explicit Footprint(const GameObject& o);
        bool operator()(Vec3 p) const;
        bool any = false;  // the object has a box collider
        Mat4 toLocal{1.0f};
        float y = 0;
        Vec3 center{0, 0, 0}, half{0, 0, 0};
    };
    // Working room kept from frame to frame: a frame of riding allocates nothing.
    Footprint inTarget_;
    std::vector<Footprint> others_;
    std::vector<Vec3> path_, leg_, cut_, best_, candidate_, vias_;
    std::vector<float> rideScratch_;
    autopilot::HazardLooks hazardLooks_;
    autopilot::Route costRoute_;
    std::vector<autopilot::Mover> police_;
    std::vector<autopilot::Probe> probes_;
};

}  // namespace bc
