#include "app/autopilot/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "bike/BikeControl.h"
#include "engine/render/ui_layout.h"
#include "missions/MovePlayer.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/presentation.h"

namespace bc {

namespace {

constexpr float kUnitsPerMetrePerSecond = 2.7f;
constexpr double kPressGap = 0.4;        // real seconds between two presses, as a player's thumb
// Real seconds the level-complete panel is read before next level is pressed: a watcher sees
// the times, and has the time to press a button of the panel first.
constexpr double kReadPanel = 6.0;
constexpr double kReplanEvery = 1.0;     // scaled seconds
constexpr float kOffRoute = 8.0f;        // metres from the route before planning again
constexpr float kCornerMargin = 3.0f;    // room kept from the corners a path wraps
constexpr float kIntoCheckpoint = 2.5f;  // metres into a checkpoint's volume the route ends
constexpr float kHazardClearance = 6.0f; // metres kept from water and hazards beside the route
constexpr float kHazardReach = 160.0f;   // how far ahead the route is checked, each time it is planned
constexpr float kViaSnap = 30.0f;        // how far a way-round point may move to reach the mesh
constexpr float kAroundNear = 80.0f, kAroundFar = 160.0f;  // rings of way-round points
constexpr float kViaReached = 20.0f;     // near enough to a way-round point to head straight on
constexpr float kPoliceLookAhead = 200.0f;
constexpr float kSideLook = 30.0f;       // how far the bike looks sideways for room to swerve
constexpr float kPoliceBerth = 12.0f;
constexpr float kPolicePenalty = 60.0f;  // seconds
const float kProbeAngles[] = {-45, -22, -9, 0, 9, 22, 45};
// Corners of two navigation paths (each at most the mesh's 256) and the points the hazard check adds.
constexpr std::size_t kPathRoom = 640;

Vec3 flat3(Vec3 v) { return {v.x, 0, v.z}; }

Vec3 flat(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}

bool isHazard(const GameObject& o) { return o.compareTag("Finish") || o.compareTag("Water"); }

// How far above the bike's root its body's middle lies (the middle of its own box collider),
// where the rays that look for hazards run: a ray from higher up passes over roadworks
// barriers and water.
float bodyHeight(const GameObject& bike) {
    if (const auto* box = bike.getComponent<BoxCollider>()) return box->center.y;
    return 0.6f;
}

// Every active button of the scene, in creation order.
std::vector<UIButton*> activeButtons(Engine& e) {
    std::vector<UIButton*> out;
    for (GameObject* o : e.objects())
        if (o->activeInHierarchy())
            for (UIButton* b : o->getComponents<UIButton>())
                if (b->enabled() && b->interactable) out.push_back(b);
    return out;
}

bool calls(const UIButton& b, const std::string& op) {
    for (const EventCall& c : b.onClick.calls)
        if (c.op == op) return true;
    return false;
}

bool within(const GameObject* o, const GameObject* root) {
    for (; o; o = o->transform().parent())
        if (o == root) return true;
    return false;
}

// Whether a player's tap on the button's centre reaches it: nothing drawn over it (a lock
// cover, a notice) takes the tap.
bool pressable(const Engine& e, const UIButton& b) {
    const ui::Rect r = ui::layout(b, ui::kReferenceWidth, ui::kReferenceHeight);
    return ui::buttonAt(e, r.x + r.w * 0.5f, r.y + r.h * 0.5f, ui::kReferenceWidth, ui::kReferenceHeight) == &b;
}

int levelArg(const UIButton& b) {
    for (const EventCall& c : b.onClick.calls)
        if (c.op == "OnLevel_Select" && std::holds_alternative<int>(c.arg)) return std::get<int>(c.arg);
    return 0;
}

// The objects a button shows.
std::vector<GameObject*> shows(Engine& e, const UIButton& b) {
    std::vector<GameObject*> out;
    for (const EventCall& c : b.onClick.calls)
        if (c.op == "SetActive" && std::holds_alternative<bool>(c.arg) && std::get<bool>(c.arg))
            if (GameObject* t = e.find(c.target)) out.push_back(t);
    return out;
}

// Whether pressing `b` opens, within `depth` further presses, a page with level buttons.
bool leadsToLevels(Engine& e, const UIButton& b, int depth) {
    for (GameObject* page : shows(e, b)) {
        for (GameObject* o : e.objects()) {
            if (!within(o, page)) continue;
            for (UIButton* inner : o->getComponents<UIButton>()) {
                if (levelArg(*inner) > 0) return true;
                if (depth > 0 && inner != &b && leadsToLevels(e, *inner, depth - 1)) return true;
            }
        }
    }
    return false;
}

}  // namespace

void Autopilot::attach(EngineLoop& engine, ScriptedInput& input) {
    engine_ = &engine;
    input_ = &input;
    // Room enough for any line, path and route a level gives, so that riding never grows them.
    activity_.reserve(128);
    planNote_.reserve(2048);
    for (auto* v : {&path_, &leg_, &cut_, &best_, &candidate_}) v->reserve(kPathRoom);
    vias_.reserve(32);
    others_.reserve(16);
    probes_.reserve(std::size(kProbeAngles));
    rideScratch_.reserve(kPathRoom * 4);
    hazardLooks_.looks.reserve(kPathRoom * 2);
    hazardLooks_.points.reserve(kPathRoom);
    route_.reserve(kPathRoom);
    costRoute_.reserve(kPathRoom);
    engine.addSceneLoadedListener([this](const std::string&) { sceneDirty_ = true; });
}

void Autopilot::sceneChanged() {
    sceneDirty_ = false;
    // Looked up once a scene: walking every object each frame would cost more than the ride.
    MovePlayer* mission = engine_->findObjectOfType<MovePlayer>(false);
    missionId_ = mission ? mission->gameObject().id() : 0;
    mission_ = mission;
    bike_ = mission ? mission->gameObject().getComponent<BikeControl>() : nullptr;
    body_ = mission ? mission->gameObject().getComponent<RigidBody>() : nullptr;
    policeCars_.clear();
    for (GameObject* o : engine_->objects())
        if (const auto* agent = isHazard(*o) ? o->getComponent<NavMeshAgent>() : nullptr) policeCars_.push_back({o->id(), agent});
    police_.reserve(policeCars_.size());
    levelChosen_ = false;
    leaving_ = false;
    panelSeenAt_ = -1;
    route_ = {};
    progress_ = 0;
    targetId_ = 0;
    replanAt_ = 0;
    hasVia_ = false;
    driver_.reset();
    release();
}

void Autopilot::frame() {
    if (!engine_) return;
    if (sceneDirty_) sceneChanged();
    if (mission()) {
        rideStep();
        return;
    }
    release();
    menuStep();
}

void Autopilot::press(UIButton& b) {
    nextPress_ = engine_->time().realtimeSinceStartup + kPressGap;
    b.press();
}

bool Autopilot::pressButtonCalling(const std::string& op, GameObject* inside) {
    if (engine_->time().realtimeSinceStartup < nextPress_) return false;
    for (UIButton* b : activeButtons(*engine_))
        if (calls(*b, op) && (!inside || within(&b->gameObject(), inside)) && pressable(*engine_, *b)) {
            press(*b);
            return true;
        }
    return false;
}

void Autopilot::menuStep() {
    if (levelChosen_ || engine_->time().realtimeSinceStartup < nextPress_) return;
    // The privacy notice first, as it covers the menu.
    if (pressButtonCalling("PPController")) {
        activity_ = "accepting the privacy notice";
        return;
    }
    const auto buttons = activeButtons(*engine_);
    UIButton* best = nullptr;
    for (UIButton* b : buttons)
        if (int n = levelArg(*b); n > 0 && pressable(*engine_, *b) && (!best || n > levelArg(*best))) best = b;
    if (best) {
        activity_ = "choosing level " + std::to_string(levelArg(*best));
        levelChosen_ = true;
        press(*best);
        return;
    }
    // Open the way to the level list: the button that gets there in the fewest presses.
    for (int depth = 0; depth < 3; ++depth)
        for (UIButton* b : buttons)
            if (pressable(*engine_, *b) && leadsToLevels(*engine_, *b, depth)) {
                activity_ = "opening the level list";
                press(*b);
                return;
            }
    activity_ = "waiting in the menu";
}

GameObject* Autopilot::chooseTarget(const MovePlayer& mission) const {
    // The checkpoint the arrow points at: of the live ones, the best lined up with it.
    if (!mission.arrow) return nullptr;
    const Vec3 from = mission.arrow->transform().position();
    const Vec3 fwd = mission.arrow->transform().forward();
    GameObject* best = nullptr;
    float bestDot = 0.5f;
    for (GameObject* t : mission.targets) {
        if (!t || !t->alive() || !t->activeInHierarchy()) continue;
        const Vec3 d = t->transform().position() - from;
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l < 1e-3f) continue;
        const float dot = (d.x * fwd.x + d.y * fwd.y + d.z * fwd.z) / l;
        if (dot > bestDot) {
            bestDot = dot;
            best = t;
        }
    }
    return best;
}

GameObject* Autopilot::currentTarget() const { return engine_ ? engine_->find(targetId_) : nullptr; }

Autopilot::Footprint::Footprint(const GameObject& o) {
    const auto* box = o.getComponent<BoxCollider>();
    if (!box) return;
    any = true;
    // Nothing moves while a path is planned: the object's frame is inverted once, not per point.
    toLocal = glm::inverse(o.transform().localToWorld());
    y = o.transform().position().y + box->center.y;
    center = box->center;
    half = box->size * 0.5f;
}

bool Autopilot::Footprint::operator()(Vec3 p) const {
    if (!any) return false;
    const Vec3 local = Vec3(toLocal * glm::vec4(p.x, y, p.z, 1.0f)) - center;
    return std::fabs(local.x) < half.x && std::fabs(local.z) < half.z;
}

// Every buffer below is the autopilot's own and keeps its room from one plan to the next, so that
// a plan allocates nothing once they have grown; a footprint is handed on by reference.
bool Autopilot::plan(Vec3 from, const GameObject& target, bool choose) {
    const Vec3 to = target.transform().position();
    inTarget_ = Footprint(target);
    // Entering another of the level's checkpoints would count as reaching this one.
    others_.clear();
    for (GameObject* t : mission()->targets)
        if (t && t != &target && t->alive() && t->activeInHierarchy()) others_.emplace_back(*t);
    const auto& police = this->police();
    const autopilot::SpeedLimits limits = driver_.limits();
    const float v0 = std::max(0.0f, driver_.lastSpeed());

    // A path to the checkpoint, through `via` when given, ready to ride, into `out`; empty when none.
    auto build = [&](const Vec3* via, std::vector<Vec3>& out) {
        out.clear();
        std::vector<Vec3>& path = path_;
        if (via) {
            // A way round must be a whole way: both legs reach their ends.
            if (!findNavPath(*engine_, from, *via, path) || path.size() < 2) return;
            if (!findNavPath(*engine_, *via, to, leg_) || leg_.size() < 2) return;
            path.insert(path.end(), leg_.begin() + 1, leg_.end());
        } else {
            findNavPath(*engine_, from, to, path);  // one that stops short still leads closer
            if (path.size() < 2) return;
        }
        if (path.back().x != to.x || path.back().z != to.z) path.push_back(to);
        // A checkpoint counts on entry: aim a little way into its volume, not at its middle.
        autopilot::cutInside(path, std::cref(inTarget_), kIntoCheckpoint, cut_);
        autopilot::keepClear(cut_, kCornerMargin, out);
    };
    auto cost = [&](const std::vector<Vec3>& path) {
        for (const Footprint& inside : others_)
            if (autopilot::passesThrough(path, std::cref(inside), 1.0f)) return 1e9f;
        costRoute_.assign(path);
        const autopilot::Route& r = costRoute_;
        float t = autopilot::rideTime(r, v0, limits, [this](float v) { return driver_.accelAt(v); }, rideScratch_);
        // Riding back past a police car costs the time it takes to dodge it, or the run.
        for (const auto& p : police)
            for (float s = 0; s < std::min(r.length(), kPoliceLookAhead); s += 5)
                if (r.distanceTo(p.position, s) < kPoliceBerth) {
                    t += kPolicePenalty;
                    break;
                }
        return t;
    };

    std::vector<Vec3>& vias = vias_;
    vias.clear();
    if (choose) {
        // Ways round: the two corners of an L between here and there, points either side of the
        // straight line, and points round the checkpoint to come at it from every side.
        const Vec3 mid = (from + to) * 0.5f, d = to - from, side{d.z, 0, -d.x};
        std::array<Vec3, 22> guesses = {Vec3{from.x, from.y, to.z}, Vec3{to.x, from.y, from.z}, mid + side * 0.3f,
                                        mid - side * 0.3f, mid + side * 0.6f, mid - side * 0.6f};
        std::size_t n = 6;
        for (float r : {kAroundNear, kAroundFar})
            for (int k = 0; k < 8; ++k) {
                const float a = static_cast<float>(k) * 0.785398f;
                guesses[n++] = {to.x + r * std::cos(a), from.y, to.z + r * std::sin(a)};
            }
        for (Vec3 g : guesses) {
            // On the ground the bike rides, not on a roof the mesh also covers.
            Vec3 on;
            if (nearestNavPoint(*engine_, g, on, kViaSnap) && std::fabs(on.y - from.y) < 1.5f) vias.push_back(on);
        }
    } else if (hasVia_ && glm::distance(flat3(from), flat3(via_)) > kViaReached) {
        vias.push_back(via_);
    }
    std::vector<Vec3>& best = best_;
    build(nullptr, best);
    float bestCost = best.empty() ? 1e9f : cost(best);
    hasVia_ = false;
    char note[96];
    std::snprintf(note, sizeof note, "direct %.0f s", static_cast<double>(bestCost));
    planNote_ = note;
    for (const Vec3& v : vias) {
        std::vector<Vec3>& p = candidate_;
        build(&v, p);
        if (p.empty()) continue;
        const float c = cost(p);
        std::snprintf(note, sizeof note, "; via (%.0f, %.0f) %.0f s", static_cast<double>(v.x), static_cast<double>(v.z),
                      static_cast<double>(c));
        planNote_ += note;
        if (c < bestCost || (!choose && c < 1e8f)) {
            std::swap(best, p);
            bestCost = c;
            via_ = v;
            hasVia_ = true;
        }
    }
    if (best.empty()) return false;
    // Water and hazards beside the way: keep the route a bike's swerve away from them.
    const float lift = bodyHeight(mission()->gameObject());
    // The looks are cast in batches: one walk of the world for each.
    auto lookAll = [&](std::vector<autopilot::SideLook>& looks) {
        constexpr std::size_t kBatch = 32;
        std::array<Ray, kBatch> rays;
        std::array<RaycastHit, kBatch> hits;
        std::array<bool, kBatch> found;
        for (std::size_t first = 0; first < looks.size(); first += kBatch) {
            const std::size_t n = std::min(kBatch, looks.size() - first);
            for (std::size_t i = 0; i < n; ++i) {
                const autopilot::SideLook& l = looks[first + i];
                rays[i] = {{l.from.x, from.y + lift, l.from.z}, l.dir, kHazardClearance};
            }
            raycastAll(*engine_, rays.data(), n, hits.data(), found.data());
            for (std::size_t i = 0; i < n; ++i) {
                const RaycastHit& hit = hits[i];
                const bool seen = found[i] && hit.object && isHazard(*hit.object) && !hit.object->getComponent<NavMeshAgent>();
                looks[first + i].distance = seen ? hit.distance : 1e9f;
            }
        }
    };
    autopilot::keepFromHazards(best, kHazardReach, 4, kHazardClearance, lookAll, hazardLooks_, path_);
    route_.assign(path_);
    progress_ = 0;
    return true;
}

// The probes ahead and the two looks sideways are cast together: one walk of the world for all.
const std::vector<autopilot::Probe>& Autopilot::look(const GameObject& bike, float speed, float& left, float& right) {
    constexpr std::size_t kProbes = std::size(kProbeAngles);
    const Vec3 fwd = flat(bike.transform().forward());
    const Vec3 side{fwd.z, 0, -fwd.x};
    const Vec3 body = bike.transform().position() + Vec3{0, bodyHeight(bike), 0};
    // From just ahead of the bike's own collider, at the height of its body.
    const Vec3 origin = body + fwd * 1.3f;
    const float range = std::clamp(speed * 1.6f + 8, 12.0f, 70.0f);
    std::array<Ray, kProbes + 2> rays;
    for (std::size_t i = 0; i < kProbes; ++i) {
        const float r = kProbeAngles[i] * 0.0174532925f;
        rays[i] = {origin, fwd * std::cos(r) + side * std::sin(r), range};
    }
    // Sideways from a little way out, clear of the bike's own collider.
    rays[kProbes] = {body + side * 0.5f, side, kSideLook};
    rays[kProbes + 1] = {body + side * -0.5f, side * -1.0f, kSideLook};
    std::array<RaycastHit, kProbes + 2> hits;
    std::array<bool, kProbes + 2> found;
    raycastAll(*engine_, rays.data(), rays.size(), hits.data(), found.data());

    std::vector<autopilot::Probe>& probes = probes_;
    probes.clear();
    for (std::size_t i = 0; i < kProbes; ++i) {
        autopilot::Probe p{kProbeAngles[i], 1e9f, range};
        // Police cars are dodged by where they go, not where they stand.
        if (found[i] && hits[i].object && isHazard(*hits[i].object) && !hits[i].object->getComponent<NavMeshAgent>())
            p.free = hits[i].distance;
        probes.push_back(p);
    }
    auto room = [&](std::size_t i) {
        return found[i] && !(hits[i].object && hits[i].object->getComponent<NavMeshAgent>()) ? hits[i].distance + 0.5f : 1e9f;
    };
    right = room(kProbes);
    left = room(kProbes + 1);
    return probes;
}

MovePlayer* Autopilot::mission() const { return engine_->find(missionId_) ? mission_ : nullptr; }

const std::vector<autopilot::Mover>& Autopilot::police() {
    std::vector<autopilot::Mover>& out = police_;
    out.clear();
    for (const PoliceCar& car : policeCars_) {
        GameObject* o = engine_->find(car.id);
        if (!o || !o->activeInHierarchy()) continue;
        const NavMeshAgent* agent = car.agent;
        const bool on = agent->enabled();
        out.push_back({o->transform().position(), on ? agent->velocity : Vec3{0, 0, 0}, 3.0f, on ? agent->acceleration : 0.0f});
    }
    return out;
}

void Autopilot::rideStep() {
    MovePlayer* mission = this->mission();
    GameObject& bikeObj = mission->gameObject();
    BikeControl* bike = bike_;
    if (!bike) {
        release();
        return;
    }
    if (mission->levelCompPanel && mission->levelCompPanel->activeInHierarchy()) {
        release();
        const double now = engine_->time().realtimeSinceStartup;
        if (panelSeenAt_ < 0) panelSeenAt_ = now;
        if (!leaving_ && now - panelSeenAt_ >= kReadPanel && pressButtonCalling("onNextLevel", mission->levelCompPanel))
            leaving_ = true;
        activity_ = leaving_ ? "going on to the next level" : "level complete";
        return;
    }
    if (mission->gameOverPanel && mission->gameOverPanel->activeInHierarchy()) {
        release();
        activity_ = "caught";
        return;
    }
    GameObject* target = chooseTarget(*mission);
    if (!target) {
        // Between two checkpoints the arrow turns on the next frame; after the last, nothing to do.
        autopilot::Controls c;
        apply(c);
        activity_ = "no checkpoint ahead";
        return;
    }
    const double now = engine_->time().timeSinceLevelLoad;
    const Vec3 pos = bikeObj.transform().position();
    if (target->id() != targetId_ || now >= replanAt_ || route_.empty() ||
        route_.distanceTo(pos, progress_) > kOffRoute) {
        replanAt_ = now + kReplanEvery;
        const bool changed = target->id() != targetId_;
        if (changed) driver_.newGoal();
        targetId_ = target->id();
        if (!plan(pos, *target, changed)) {
            path_.assign({pos, target->transform().position()});
            route_.assign(path_);
        }
    }
    autopilot::BikeState state;
    state.position = pos;
    state.forward = flat(bikeObj.transform().forward());
    state.speed = bike->speed / kUnitsPerMetrePerSecond;
    if (const RigidBody* body = body_) {
        state.yawRate = body->angularVelocity().y;
        const Vec3 v = body->velocity();
        state.along = v.x * state.forward.x + v.z * state.forward.z;
    }
    const auto& probes = look(bikeObj, state.speed, state.roomLeft, state.roomRight);
    state.time = static_cast<float>(now);
    const auto controls = driver_.drive(state, route_, progress_, police(), probes);
    apply(controls);
    // Rode without coming nearer: weigh the ways in afresh from here, for the next frames.
    if (driver_.takeReplan()) {
        replanAt_ = now + kReplanEvery;
        plan(pos, *target, true);
    }
    activity_.assign(driver_.recovering(state.time) ? "getting back on the way to " : "riding to ");
    activity_ += target->name();
}

void Autopilot::release() { apply(autopilot::Controls{}); }

void Autopilot::apply(const autopilot::Controls& c) {
    input_->setAxis("Horizontal", c.steer);
    input_->setAxis("Vertical", c.throttle);
    input_->setKey(keys::LeftShift, c.boost);
    input_->setKey(keys::O, c.reverse);
    input_->setButton("Jump", c.handBrake);
}

}  // namespace bc
