/*
 * Measures how fast a level runs headless and sets it beside Bullet alone with the same bodies and
 * a bare crowd with the same agents. A ride steps a LevelRun frame by frame, timing autopilot and
 * engine apart and recording the agents' destinations. Afterwards a BareWorld is copied from where
 * the level stopped and stepped as often as the game stepped its physics, and the destinations are
 * replayed. measure reduces several rides to medians and times the parts on another level.
 * BareWorld borrows the level's collision shapes, so the LevelRun must outlive it.
 */
#include "app/bench_level.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/game_state_view.h"
#include "app/register_all.h"
#include "app/bare_crowd.h"
#include "app/extra_pursuers.h"
#include "app/mission_view.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/physics_system.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/settings.h"

namespace bc::bench {

// Goes through the objects in the engine's order without asking whether they are active or
// enabled. A type name the registry does not know gives an empty list, just like a type without
// instances, so callers cannot tell the two apart.
std::vector<Component*> findComponents(Engine& engine, const std::string& typeName) {
    std::vector<Component*> out;
    const ComponentType* type = ComponentRegistry::instance().find(typeName);
    if (!type) return out;
    for (GameObject* o : engine.objects())
        for (auto& c : o->components())
            if (type->isInstance(*c)) out.push_back(c.get());
    return out;
}

Component* findComponent(Engine& engine, const std::string& typeName) {
    auto all = findComponents(engine, typeName);
    return all.empty() ? nullptr : all.front();
}

// ---- LevelRun ----

LevelRun::LevelRun(int level, int pursuers) : game_(gameEntry(), StartOptions{"", true}), level_(level), pursuers_(pursuers) {
    EngineLoop& e = game_.engine();
    // Registered before the level starts, so that its first load gets the extra pursuers too.
    // Every later load adds them again, since a newly loaded scene comes without them.
    e.addSceneLoadedListener([this](const std::string&) {
        ++loads_;
        addPursuers(game_.engine(), pursuers_);
    });
    game_.ride(autopilot_);
    const auto t = Clock::now();
    game_.startLevel(level);
    loadSeconds_ = secondsSince(t);
    // Loads up to here belong to the start; from now on the count shows only those that happen
    // while riding.
    loads_ = 0;
}

// Timed apart from step(), so the autopilot's own work can be left out of the engine's figure.
void LevelRun::pilot() {
    const auto t = Clock::now();
    game_.loop().pilot();
    pilot_ = secondsSince(t);
}

void LevelRun::step() {
    const int before = loads_;
    const auto t = Clock::now();
    game_.loop().step(kFrameDt);
    engine_ = secondsSince(t);
    // When a scene was loaded during this step, the whole step counts as the load time, including
    // whatever else the frame did.
    if (loads_ != before) loadSeconds_ = engine_;
}

// Rounds to the nearest frame, so a quotient that comes out just under a whole number does not
// lose one.
void LevelRun::run(double seconds) {
    const long frames = std::lround(seconds / kFrameDt);
    for (long f = 0; f < frames; ++f) frame();
}

// ---- BareWorld ----

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }

// The nearest hit that is not the body itself, as a wheel's cast wants.
struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The ray starts inside or close to the bike, so its own body has to be passed over.
        // Objects without contact response are passed over too: they would not hold up a wheel.
        // The usual group and mask filter decides the rest.
        if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

// The collision object of `world` whose origin lies nearest `p`, among those `accept` takes.
template <class F>
int nearest(btDiscreteDynamicsWorld& world, Vec3 p, F accept) {
    // Gives an index into the world's object array, or -1 when nothing is accepted. Squared
    // distances are enough for comparing, and on a tie the earlier object stays.
    int best = -1;
    btScalar bestD = 0;
    const auto& all = world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        if (!accept(*all[i], i)) continue;
        const btScalar d = (all[i]->getWorldTransform().getOrigin() - bt(p)).length2();
        if (best < 0 || d < bestD) { best = i; bestD = d; }
    }
    return best;
}

}  // namespace

// Copies every collision object of the level's world with its place, motion and filters, but
// shares the shapes. Bike and cars are identified first, by their index in the source world,
// because the copying loop recognises them by that index.
BareWorld::BareWorld(LevelRun& source) {
    auto* physics = source.engine().system<PhysicsSystem>();
    if (!physics) throw std::runtime_error("bench: the headless engine has no physics system");
    btDiscreteDynamicsWorld& from = physics->world();

    // The world keeps plain pointers to these four, so they are made before it and have to live as
    // long as it does.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(from.getGravity());
    // Bullet as the game sets it up: statics lie asleep and only what moves has its box refreshed.
    // Left at Bullet's defaults, every static's box is refreshed every step, which the game does not pay.
    world_->setForceUpdateAllAabbs(false);

    // Which of the level's objects is the bike and which are the cars: by their places.
    GameObject* bikeObject = nullptr;
    if (Component* b = findComponent(source.engine(), "BikeControl")) bikeObject = &b->gameObject();
    RigidBody* bikeBody = bikeObject ? bikeObject->getComponent<RigidBody>() : nullptr;
    if (!bikeBody) throw std::runtime_error("bench: the level has no bike with a rigid body");
    // Any body: a bike frozen at the level's end is kinematic.
    const int bikeIndex = nearest(from, bikeBody->position(),
                                  [](const btCollisionObject& o, int) { return btRigidBody::upcast(&o) != nullptr; });
    // Parallel lists: entry c of both belongs to the same car.
    std::vector<int> carIndex;
    std::vector<float> carSpeed;
    // A car is taken to be the nearest object that is not a rigid body, does respond to contact
    // and has not been claimed yet. The last condition keeps two cars standing close together from
    // sharing one object.
    for (Component* f : findComponents(source.engine(), "FollowPlayer")) {
        const GameObject& car = f->gameObject();
        const int i = nearest(from, car.transform().position(), [&](const btCollisionObject& o, int index) {
            return !btRigidBody::upcast(&o) && !(o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                   std::find(carIndex.begin(), carIndex.end(), index) == carIndex.end();
        });
        // Leaves before either list grows, so the two stay in step.
        if (i < 0) continue;
        carIndex.push_back(i);
        const auto* agent = car.getComponent<NavMeshAgent>();
        // A car without a navigation agent drives at 25 m/s.
        carSpeed.push_back(agent ? agent->speed : 25.0f);
    }

    const auto& all = from.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        const btCollisionObject& o = *all[i];
        std::unique_ptr<btCollisionObject> copy;
        if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
            // Bullet stores inverse mass, with 0 for a body that forces cannot move: 0.005 becomes
            // 200 kg, and 0 stays 0 instead of being divided by.
            const btScalar mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
            const btVector3 inv = rb->getInvInertiaDiagLocal();
            // Handled per axis, as a zero inverse means the body cannot be turned about that axis,
            // and Bullet reads a zero inertia the same way.
            const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
            // Without a motion state Bullet takes the start position from the transform set on the
            // next line. The shape is the level's own, not a copy.
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()), inertia);
            info.m_startWorldTransform = rb->getWorldTransform();
            info.m_linearDamping = rb->getLinearDamping();
            info.m_angularDamping = rb->getAngularDamping();
            info.m_friction = rb->getFriction();
            info.m_restitution = rb->getRestitution();
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearVelocity(rb->getLinearVelocity());
            body->setAngularVelocity(rb->getAngularVelocity());
            body->setLinearFactor(rb->getLinearFactor());
            body->setAngularFactor(rb->getAngularFactor());
            // Set before the body is added, because the world looks at these flags when deciding
            // whether to simulate the body and give it gravity.
            body->setCollisionFlags(rb->getCollisionFlags());
            body->setActivationState(rb->getActivationState());
            // A plain pointer for step() to use; the body itself is owned by objects_, and moving
            // the owning pointer there does not change its address.
            if (i == bikeIndex) bike_ = body.get();
            // The same group and mask as in the level, so the same pairs of objects can collide.
            world_->addRigidBody(body.get(), o.getBroadphaseHandle()->m_collisionFilterGroup,
                                 o.getBroadphaseHandle()->m_collisionFilterMask);
            copy = std::move(body);
        } else {
            copy = std::make_unique<btCollisionObject>();
            copy->setCollisionShape(const_cast<btCollisionShape*>(o.getCollisionShape()));
            copy->setWorldTransform(o.getWorldTransform());
            copy->setCollisionFlags(o.getCollisionFlags());
            copy->setFriction(o.getFriction());
            copy->setRestitution(o.getRestitution());
            world_->addCollisionObject(copy.get(), o.getBroadphaseHandle()->m_collisionFilterGroup,
                                       o.getBroadphaseHandle()->m_collisionFilterMask);
            // Asleep, these objects no longer have their boxes refreshed by the world. That
            // includes the cars, which is why step() refreshes theirs by hand.
            copy->setActivationState(ISLAND_SLEEPING);
            for (std::size_t c = 0; c < carIndex.size(); ++c)
                if (carIndex[c] == i) cars_.push_back({copy.get(), carSpeed[c]});
        }
        objects_.push_back(std::move(copy));
    }
    if (!bike_) throw std::runtime_error("bench: no body of the physics world is the bike's");

    // The wheel mounts, in the body's centre-of-mass frame, with the bike's own springs.
    const btTransform inverse = bike_->getWorldTransform().inverse();
    // Climbs from each active wheel to the nearest object with a rigid body and keeps the wheel
    // only if that is the bike, so wheels of other vehicles are left out.
    for (GameObject* o : source.engine().objects()) {
        auto* w = o->getComponent<WheelCollider>();
        if (!w || !o->activeInHierarchy()) continue;
        GameObject* owner = o;
        while (owner && !owner->getComponent<RigidBody>()) owner = owner->transform().parent();
        if (owner != bikeObject) continue;
        // First to world space, then into the body's frame, so step() can find the mount again
        // from the body's transform alone.
        const btVector3 local = inverse * bt(o->transform().transformPoint(w->center));
        // The reach runs from the mount to the bottom of the wheel with the suspension fully
        // extended. The last value is the compression, which starts at none.
        mounts_.push_back({local.x(), local.y(), local.z(), w->suspensionDistance + w->radius,
                           w->suspensionSpring.spring, w->suspensionSpring.damper, 0});
    }
    if (mounts_.empty()) throw std::runtime_error("bench: the bike has no wheel colliders");
}

// Takes every object out while both it and the world still exist; otherwise one of them would be
// left pointing at something already destroyed. Rigid bodies need their own call, as the world
// lists them separately as well.
BareWorld::~BareWorld() {
    for (auto& o : objects_) {
        if (auto* rb = btRigidBody::upcast(o.get())) world_->removeRigidBody(rb);
        else world_->removeCollisionObject(o.get());
    }
}

std::size_t BareWorld::objectCount() const { return objects_.size(); }

// Stands in for the least the game's physics must do each step: one ray and one push per wheel,
// the cars moved towards the bike, then a single Bullet step. The forces must come before that
// step, since Bullet applies them in it and then clears them.
void BareWorld::step() {
    const btTransform& t = bike_->getWorldTransform();
    const btVector3 up = t.getBasis().getColumn(1);
    const btVector3 forward = t.getBasis().getColumn(2);
    const btScalar mass = bike_->getInvMass() > 0 ? 1 / bike_->getInvMass() : 0;
    for (Mount& m : mounts_) {
        const btVector3 a = t * btVector3(m.x, m.y, m.z);
        const btVector3 z = a - up * m.reach;
        NotSelf ray(a, z, bike_);
        world_->rayTest(a, z, ray);
        // A wheel in the air neither pushes nor drives. Its compression goes back to 0, so on
        // landing the damper sees the whole compression as new.
        if (!ray.hasHit()) { m.compression = 0; continue; }
        // What is left of the reach beyond the hit: a hit at 0.75 of a 0.8 m reach is a
        // compression of 0.2 m.
        const btScalar x = (1 - ray.m_closestHitFraction) * m.reach;
        // The damper works on the change in compression since the last step, divided by the step's
        // length. The floor of 0 lets the suspension push the bike up but not pull it down when it
        // extends quickly.
        const btScalar f = std::max<btScalar>(0, m.spring * x + m.damper * (x - m.compression) / kStep);
        m.compression = x;
        // Bullet expects the point of a force relative to the centre of mass, not in world space.
        const btVector3 at = ray.m_hitPointWorld - bike_->getCenterOfMassPosition();
        bike_->applyForce(up * f, at);
        // Drive at a steady 15 m/s, as a rider would hold it.
        const btScalar v = bike_->getLinearVelocity().dot(forward);
        // The acceleration is held within 4 m/s² either way and shared among all the mounts: at 10
        // m/s the missing 5 becomes 4, of which each of two wheels gives half. With one of them in
        // the air only that half remains.
        bike_->applyForce(forward * (mass * std::clamp<btScalar>(15 - v, -4, 4) / mounts_.size()), at);
    }
    // A sleeping body would not be moved by the step, so the bike is woken each time.
    bike_->activate();
    const btVector3 target = bike_->getCenterOfMassPosition();
    for (Car& c : cars_) {
        btTransform ct = c.object->getWorldTransform();
        btVector3 d = target - ct.getOrigin();
        // Only the ground distance counts, so a car keeps its own height whatever the bike's is.
        d.setY(0);
        const btScalar l = d.length();
        // The step is cut to the distance left, so a car does not overshoot the bike; within a
        // millimetre it stays put, which also avoids dividing by zero.
        if (l > 1e-3f) ct.setOrigin(ct.getOrigin() + d * (std::min(l, c.speed * kStep) / l));
        c.object->setWorldTransform(ct);
        // The car is asleep, so without this its box would stay at the old place and rays and
        // contacts would look for it there.
        world_->updateSingleAabb(c.object);
    }
    // With no substeps allowed Bullet takes exactly one step of the given length, without saving
    // up or interpolating time.
    world_->stepSimulation(kStep, 0, kStep);
}

// ---- measure and print ----

namespace {

// Sorts its own copy and leaves the caller's order alone. With an even count it takes the upper of
// the middle two: 1, 2, 3, 4 gives 3.
double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Expects values already sorted in ascending order. For 1000 values q = 0.5 picks index 500, and
// the cap keeps a q of 1 on the last one.
double quantile(std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

// Mean seconds of `calls` calls of `f`.
template <class F>
double timeCalls(int calls, F&& f) {
    // The clock is read once around all the calls, so its own cost hardly shows in calls this
    // short.
    const auto t = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return secondsSince(t) / calls;
}

// Calls the components directly, outside the engine's frame, so `run` is no longer a normal ride
// afterwards. A part that is not found leaves its figure as it was.
void partsOf(LevelRun& run, BenchReport& r) {
    constexpr int kCalls = 2000;
    if (Component* bike = findComponent(run.engine(), "BikeControl"))
        r.driveStepUs = timeCalls(kCalls, [&] { bike->fixedUpdate(); }) * 1e6;
    if (Component* mission = findComponent(run.engine(), "MovePlayer"))
        r.checkpointStepUs = timeCalls(kCalls, [&] { mission->update(); }) * 1e6;
    const auto pursuers = findComponents(run.engine(), "FollowPlayer");
    // Replaces the number asked for with the number found in the scene; the time below covers one
    // update of all of them together.
    r.pursuers = static_cast<int>(pursuers.size());
    if (!pursuers.empty())
        r.pursuerStepUs = timeCalls(kCalls, [&] { for (Component* p : pursuers) p->update(); }) * 1e6;
    if (auto* nav = run.engine().system<NavigationSystem>()) {
        // As in play: the pursuers set their destinations, then the crowd moves.
        double total = 0;
        for (int i = 0; i < kCalls; ++i) {
            // Kept outside the timed part, so the figure holds only what the navigation system
            // does with the destinations.
            for (Component* p : pursuers) p->update();
            const auto t = Clock::now();
            nav->afterUpdate(run.engine());
            total += secondsSince(t);
        }
        r.crowdUpdateUs = total / kCalls * 1e6;
    }
}

}  // namespace

// One full ride on a fresh level. The bare crowd is made after the warm-up, so its agents start
// from the same moment as the timed frames. Frame times are added to `frameUs` when it is given,
// so several rides can share one list.
RideRun timeRide(const BenchOptions& o, std::vector<double>* frameUs) {
    RideRun r;
    LevelRun run(o.level, o.pursuers);
    run.run(o.warmup);
    const MissionView mission(run.engine());
    const long frames = std::lround(o.seconds / LevelRun::kFrameDt);
    BareCrowd crowd(run.engine());
    crowd.reserve(static_cast<std::size_t>(frames));
    // Makes room on top of what earlier rides left, so that the list does not grow while frames
    // are being timed.
    if (frameUs) frameUs->reserve(frameUs->size() + static_cast<std::size_t>(frames));
    for (long f = 0; f < frames; ++f) {
        // Both counts are taken before the frame, to tell afterwards whether it loaded a scene and
        // how many physics steps it made, which need not be one.
        const int loads = run.sceneLoads();
        const long steps = static_cast<long>(run.engine().time().fixedStepCount);
        run.frame();
        // Play ends at the level's outcome: what follows is panels and sequences, not play.
        if (run.sceneLoads() != loads || !mission.outcome().empty()) break;
        // The frame that ended play has already left the loop, so it counts in none of the sums,
        // and the crowd records exactly the frames counted here.
        ++r.frames;
        r.steps += static_cast<long>(run.engine().time().fixedStepCount) - steps;
        r.engineSeconds += run.lastEngineSeconds();
        r.autopilotSeconds += run.lastAutopilotSeconds();
        if (frameUs) frameUs->push_back(run.lastEngineSeconds() * 1e6);
        crowd.record(run.engine().time().deltaTime);
    }

    // The same bodies, where the level now stands, with nothing of the game around them.
    {
        BareWorld bare(run);
        // Lets the suspension and contacts settle before the clock starts.
        for (int i = 0; i < 50; ++i) bare.step();
        const auto t = Clock::now();
        // As many steps as the game made in the counted frames, so the two times can be compared
        // directly.
        for (long i = 0; i < r.steps; ++i) bare.step();
        r.bulletSeconds = secondsSince(t);
    }
    // The same agents from where they stood, given the destinations the game gave them.
    r.crowdSeconds = crowd.replay();
    r.crowdFrames = static_cast<long>(crowd.recordedFrames());
    return r;
}

// Scene loads, rides and parts are measured one after another on separate levels, so none of them
// inherits the state another left behind.
BenchReport measure(const BenchOptions& o) {
    BenchReport r;
    r.level = o.level;
    r.pursuers = o.pursuers;
    {
        std::vector<double> loads;
        // At least one load is timed, whatever the option says; starting a LevelRun is what loads
        // the scene.
        for (int i = 0; i < std::max(1, o.loads); ++i) {
            LevelRun run(o.level, o.pursuers);
            loads.push_back(run.lastSceneLoadSeconds());
        }
        r.sceneLoadMs = medianOf(loads) * 1e3;
    }

    std::vector<RideRun> runs;
    std::vector<double> frameTimes;
    // The frame times of all rides go into one list, so the percentiles below are over every
    // frame, not medians of each ride's percentiles.
    for (int i = 0; i < std::max(1, o.runs); ++i) runs.push_back(timeRide(o, &frameTimes));
    r.runs = static_cast<int>(runs.size());
    // Each figure gets its own median, so two figures may come from different rides and need not
    // work out exactly against each other.
    auto median = [&](auto figure) {
        std::vector<double> v;
        for (const RideRun& run : runs) v.push_back(static_cast<double>(figure(run)));
        return medianOf(v);
    };
    r.steadyFrames = static_cast<long>(median([](const RideRun& x) { return x.frames; }));
    r.steps = static_cast<long>(median([](const RideRun& x) { return x.steps; }));
    // At 60 frames a second, 5400 frames make 90 s. It is shorter than the time asked for when
    // play ended early.
    r.simulated = static_cast<double>(r.steadyFrames) / 60.0;
    r.realTimeFactor = median([](const RideRun& x) { return x.realTimeFactor(); });
    r.realTimeFactorWithAutopilot = median([](const RideRun& x) { return x.realTimeFactorWithAutopilot(); });
    r.bulletBaselineRealTimeFactor = median([](const RideRun& x) { return x.bulletRealTimeFactor(); });
    r.bulletBaselineUs = median([](const RideRun& x) { return x.bulletUsPerFrame(); });
    r.crowdBaselineUs = median([](const RideRun& x) { return x.crowdUsPerFrame(); });
    r.libraryBaselineRealTimeFactor = median([](const RideRun& x) { return x.libraryRealTimeFactor(); });
    r.gameOverLibraries = median([](const RideRun& x) { return x.gameOverLibraries(); });
    r.autopilotUsPerFrame = median([](const RideRun& x) { return x.autopilotUsPerFrame(); });
    r.frameMeanUs = median([](const RideRun& x) { return x.frameMeanUs(); });
    // quantile and the maximum below both rely on this order.
    std::sort(frameTimes.begin(), frameTimes.end());
    if (!frameTimes.empty()) {
        r.frameP50Us = quantile(frameTimes, 0.5);
        r.frameP99Us = quantile(frameTimes, 0.99);
        r.frameMaxUs = frameTimes.back();
    }

    // The parts, called directly on a level of its own well into the chase (past the outcome
    // the pursuers stand still and the checkpoint step idles).
    LevelRun chase(o.level, o.pursuers);
    // Half the measured time, but at most 20 s after the warm-up: 90 s asked for gives 20, and 10
    // s gives 5.
    chase.run(o.warmup + std::min(20.0, o.seconds / 2));
    partsOf(chase, r);
    r.ride = ride::measure();
    return r;
}

// Writes the report to standard output, either as one line of JSON with unrounded figures or as a
// table rounded for reading.
void print(const BenchReport& r, bool json) {
    if (json) {
        Json j;
        j["level"] = r.level;
        j["pursuers"] = r.pursuers;
        j["runs"] = r.runs;
        j["sceneLoadMs"] = r.sceneLoadMs;
        j["simulatedSeconds"] = r.simulated;
        j["steadyFrames"] = r.steadyFrames;
        j["physicsSteps"] = r.steps;
        j["realTimeFactor"] = r.realTimeFactor;
        j["realTimeFactorWithAutopilot"] = r.realTimeFactorWithAutopilot;
        j["bulletBaselineRealTimeFactor"] = r.bulletBaselineRealTimeFactor;
        j["bulletBaselineUs"] = r.bulletBaselineUs;
        j["crowdBaselineUs"] = r.crowdBaselineUs;
        j["libraryBaselineRealTimeFactor"] = r.libraryBaselineRealTimeFactor;
        j["gameOverLibraries"] = r.gameOverLibraries;
        j["gameOwnUs"] = r.gameOwnUs();
        j["frameUs"] = {{"mean", r.frameMeanUs}, {"p50", r.frameP50Us}, {"p99", r.frameP99Us}, {"max", r.frameMaxUs}};
        j["autopilotUsPerFrame"] = r.autopilotUsPerFrame;
        j["driveStepUs"] = r.driveStepUs;
        j["checkpointStepUs"] = r.checkpointStepUs;
        j["pursuerStepUs"] = r.pursuerStepUs;
        j["crowdUpdateUs"] = r.crowdUpdateUs;
        // Parsed again so that it is nested as an object; the text itself would end up as one
        // quoted string.
        j["ride"] = Json::parse(ride::toJson(r.ride));
        std::printf("%s\n", j.dump().c_str());
        return;
    }
    std::printf("bikechase bench: level %d, %d pursuers, %.0f s of play headless after the warm-up (%ld frames, %ld physics"
                " steps), medians of %d runs\n",
                r.level, r.pursuers, r.simulated, r.steadyFrames, r.steps, r.runs);
    std::printf("  headless game            %8.0f x real time (%.0f x with the autopilot's own work)\n", r.realTimeFactor,
                r.realTimeFactorWithAutopilot);
    std::printf("  bare Bullet, same bodies %8.0f x real time (%.2f us a frame)\n", r.bulletBaselineRealTimeFactor,
                r.bulletBaselineUs);
    std::printf("  bare crowd, same agents  %8.2f us a frame\n", r.crowdBaselineUs);
    std::printf("  libraries together       %8.0f x real time\n", r.libraryBaselineRealTimeFactor);
    std::printf("  game over libraries      %8.2f x (the game's own share %.2f us a frame)\n", r.gameOverLibraries,
                r.gameOwnUs());
    std::printf("  frame                    %8.1f us mean, %.1f median, %.1f p99, %.1f max\n", r.frameMeanUs, r.frameP50Us,
                r.frameP99Us, r.frameMaxUs);
    std::printf("  autopilot                %8.1f us a frame (not counted above)\n", r.autopilotUsPerFrame);
    std::printf("  drive step               %8.2f us\n", r.driveStepUs);
    std::printf("  checkpoint step          %8.2f us\n", r.checkpointStepUs);
    // The label is put together first so that name and number are padded as one and the column
    // stays straight for any count. The buffer has room for any int.
    char pursuerSteps[32];
    std::snprintf(pursuerSteps, sizeof pursuerSteps, "pursuer steps (%d)", r.pursuers);
    std::printf("  %-25s%8.2f us\n", pursuerSteps, r.pursuerStepUs);
    std::printf("  crowd update             %8.2f us\n", r.crowdUpdateUs);
    std::printf("  scene load               %8.1f ms (median)\n", r.sceneLoadMs);
    std::printf("how it rides, on the test track:\n%s", ride::toTable(r.ride).c_str());
}

}  // namespace bc::bench
