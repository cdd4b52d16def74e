// One physics step of a bike on two wheels and three cars on a 5,480-triangle map, through the
// engine's physics system and in a bare Bullet world with the same bodies and the same casts;
// and the crowd update of 3 and of 30 navigation agents chasing a moving target.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine_loop.h"
#include "engine/core/engine_parts.h"
#include "engine/core/register_components.h"
#include "engine/headless/memory_settings.h"
#include "engine/headless/recording_services.h"
#include "engine/headless/scripted_input.h"
#include "engine/mesh/mesh_library.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register.h"
#include "platform/navigation.h"

namespace {

using namespace bc;

// Fifty steps to a simulated second, the same in both worlds.
constexpr float kDt = 0.02f;
constexpr float kMapSize = 300;
constexpr int kGrid = 50;  // 5,000 ground triangles, plus 40 buildings of 12
const Vec3 kBikeStart{30, 0.4f, 15};
// The bike and the cars start halfway between two columns of buildings. At x = 30 the neighbouring
// columns are at 0 and 60 and their boxes reach 6 m out, which leaves 24 m free on either side.
const Vec3 kCarStarts[3] = {{-30, 1, 20}, {90, 1, -20}, {30, 1, -50}};

// Keeps a car sliding round its start point, in either world: more than its tyres' grip
// tangentially, pulled back towards the middle.
Vec3 carForce(Vec3 start, Vec3 p, Vec3 v) {
    // Height is left out, so the force stays horizontal and never lifts or presses the car.
    const Vec3 off{p.x - start.x, 0, p.z - start.z};
    const float r = glm::length(off);
    // Close to the start point the direction outwards is undefined (a division by zero at the
    // point itself), so the first push goes along x. Further out it is the horizontal direction at
    // right angles to the offset.
    const Vec3 round = r > 0.5f ? glm::cross(kUp, off / r) : Vec3(1, 0, 0);
    // For a car of 1200 kg, 9000 N is 7.5 m/s². The pull inwards matches that push at 6 m from the
    // start, and the drag alone would balance it at 15 m/s, so the car neither runs away nor gains
    // speed without end.
    return round * 9000.0f - off * 1500.0f - Vec3(v.x, 0, v.z) * 600.0f;
}
constexpr float kBikeCruise = 8;  // m/s: the drive stops above it

// Component types are registered before any object is made, and the systems are installed before
// the engine is handed out, because GameWorld asks for the physics system straight away. This runs
// once for each world built, so the register calls have to bear being repeated.
std::unique_ptr<EngineLoop> makeEngine() {
    registerEngineComponents();
    registerPhysicsComponents();
    auto parts = std::make_unique<EngineParts>();
    parts->settings = std::make_unique<MemorySettings>();
    parts->input = std::make_unique<ScriptedInput>();
    parts->services = std::make_unique<RecordingServices>();
    auto e = std::make_unique<EngineLoop>(std::move(parts));
    installPhysicsAndNavigation(*e);
    return e;
}

// Five columns 60 m apart and eight rows 35 m apart; building 7 is in column 2, row 1, at x = 0, z
// = -105. The height of 10 is half of the 20 m box, which puts its foot on the ground.
Vec3 buildingAt(int i) { return {-120.0f + 60.0f * (i % 5), 10, -140.0f + 35.0f * static_cast<float>(i / 5)}; }

// Height is ignored. The boxes reach 6 m from their centres, and testing against 8 m leaves a
// margin of 2 m, enough for an agent of radius 1.5.
bool inBuilding(Vec3 p) {
    for (int i = 0; i < 40; ++i)
        if (std::fabs(p.x - buildingAt(i).x) < 8 && std::fabs(p.z - buildingAt(i).z) < 8) return true;
    return false;
}

// The city's small furniture, for the mode that counts the cost of following many statics.
Vec3 postAt(int i) { return {-140.0f + 7.0f * static_cast<float>(i % 40), 1, 146.0f - 1.3f * static_cast<float>(i / 40)}; }
// Fills twelve rows of 40 and half of a thirteenth, from z = 146 down to 130.4. The last row of
// buildings ends at z = 111, so no post stands inside one.
constexpr int kPosts = 500;

// BareWorld builds the same map by hand, so a change to sizes, places or the grid here must be
// made there too, or the two step times no longer compare.
void buildMap(Engine& e) {
    GameObject& ground = e.createObject("Ground");
    ground.transform().setLocalScale({kMapSize, 1, kMapSize});
    // The grid's name carries its resolution; BareWorld looks up the same name in the mesh library
    // and so gets the same triangles.
    ground.addComponent<MeshCollider>().mesh = "grid:" + std::to_string(kGrid);
    for (int i = 0; i < 40; ++i) {
        GameObject& b = e.createObject("Building");
        b.transform().setPosition(buildingAt(i));
        b.addComponent<BoxCollider>().size = {12, 20, 12};
    }
}

// The game's bike set-up: 250 kg, springs 35000, dampers 4000, wheels of 1000 and 0.3 m.
// Modes: 0 the cars stand parked, 1 they slide round under forces, 2 parked among 500 more
// static colliders (each of which the engine checks every step).
struct GameWorld {
    bool carsMove = true;
    std::unique_ptr<EngineLoop> engine = makeEngine();
    // Initialised from the engine, so it must stay declared after it.
    PhysicsSystem* physics = engine->system<PhysicsSystem>();
    // This and the two pointers below refer to components owned by the engine's objects, and are
    // good only while this world's engine lives.
    std::vector<PhysicsBody*> cars;
    PhysicsBody* bike = nullptr;
    WheelCollider* rear = nullptr;

    explicit GameWorld(int mode) : carsMove(mode == 1) {
        buildMap(*engine);
        // The mode is tested in the loop condition, so in modes 0 and 1 the body never runs.
        for (int i = 0; mode == 2 && i < kPosts; ++i) {
            GameObject& post = engine->createObject("Post");
            post.transform().setPosition(postAt(i));
            post.addComponent<BoxCollider>().size = {0.3f, 2, 0.3f};
        }
        GameObject& root = engine->createObject("Bike");
        root.transform().setPosition(kBikeStart);
        auto& rb = root.addComponent<PhysicsBody>();
        bike = &rb;
        rb.mass_ = 250;
        // The wheels stand in one line along z, so nothing else would keep the bike from falling
        // over sideways. The bare world does the same with an angular factor of 0 about z.
        rb.constraints_ = kFreezeRotationZ;
        auto& box = root.addComponent<BoxCollider>();
        box.center = {0, 0.5f, 0};
        box.size = {0.4f, 0.5f, 1.6f};
        // Both wheels are children of the bike, 1.4 m apart. The rear one is kept for the drive,
        // and the front one is steered by a fixed 8 degrees, so the bike rides in a circle: about
        // 10 m in radius if the wheels did not slip.
        for (float z : {0.7f, -0.7f}) {
            GameObject& w = engine->createObject(z > 0 ? "Front" : "Rear", &root);
            w.transform().setLocalPosition({0, 0, z});
            auto& wc = w.addComponent<WheelCollider>();
            wc.radius = 0.3f, wc.mass = 1000, wc.suspensionDistance = 0.2f;
            wc.suspensionSpring.spring = 35000, wc.suspensionSpring.damper = 4000;
            if (z < 0) rear = &wc;
            else wc.steerAngle = 8;
        }
        for (Vec3 p : kCarStarts) {
            GameObject& car = engine->createObject("Car");
            car.transform().setPosition(p);
            auto& cb = car.addComponent<PhysicsBody>();
            cb.mass_ = 1200;
            car.addComponent<BoxCollider>().size = {2, 1.5f, 4.5f};
            cars.push_back(&cb);
        }
    }
    void step() {
        // The drive is either fully on or off around the cruising speed, which keeps the bike
        // moving without letting it run off the map.
        rear->motorTorque = glm::length(bike->velocity()) < kBikeCruise ? 3000.0f : 0.0f;
        if (carsMove)
            for (int i = 0; i < 3; ++i) cars[i]->addForce(carForce(kCarStarts[i], cars[i]->position(), cars[i]->velocity()));
        // The physics system is called directly, not through the engine's frame, so component
        // updates and the rest of a frame stay out of the figure. Torque and forces are set before
        // it so that this step uses them.
        physics->physicsStep(*engine, kDt);
    }
};

// The same bodies with no game layer: the bike's wheels are two casts with a plain spring.
struct BareWorld {
    bool carsMove = true;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Built from the addresses of the four members above, which therefore have to be declared
    // before it.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet's triangle array keeps pointers into these two vectors and does not copy them. They
    // must not grow or be reallocated once the array has been made.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    // Held by pointer so that a shape's address stays the same as the vector grows; bodies and
    // compounds refer to shapes by plain pointer.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* bike = nullptr;

    // The shape is borrowed from `shapes`. Bodies are stored in the order of the calls, and step()
    // relies on it: the bike comes first, the cars follow at 1 to 3.
    btRigidBody* addBody(btCollisionShape* shape, float mass, btVector3 at) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // A body at rest would otherwise fall asleep and drop out of the work, making steps with
        // parked cars cheaper as the run goes on.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        bodies.back()->setFriction(0.6f);
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    explicit BareWorld(int mode) : carsMove(mode == 1) {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);  // as the engine does: the statics never move here
        const Mesh& grid = *MeshLibrary::instance().find("grid:" + std::to_string(kGrid));
        // The vertices are scaled here as the ground object's transform scales them in the game
        // world: x and z by the map's size, y unchanged.
        for (Vec3 p : grid.positions) vertices.insert(vertices.end(), {p.x * kMapSize, p.y, p.z * kMapSize});
        for (auto i : grid.indices) indices.push_back(static_cast<int>(i));
        array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(grid.triangleCount()), indices.data(),
                                                             3 * sizeof(int), static_cast<int>(grid.positions.size()),
                                                             vertices.data(), 3 * sizeof(btScalar));
        // Builds its search tree from the vertices and indices at once, so both have to be
        // complete by now. The flag asks for compressed bounds in the tree.
        shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(array.get(), true));
        auto addStatic = [&](btCollisionShape* s, btVector3 at) {
            statics.push_back(std::make_unique<btCollisionObject>());
            statics.back()->setCollisionShape(s);
            statics.back()->getWorldTransform().setOrigin(at);
            statics.back()->setFriction(0.6f);
            // Put in the static group and set to meet everything except that group, so the
            // broadphase makes no pairs between ground, buildings and posts.
            world.addCollisionObject(statics.back().get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            statics.back()->setActivationState(ISLAND_SLEEPING);  // as the engine keeps them: bounds never updated
        };
        // In this constructor shapes.back() is the shape pushed last, so each use has to come
        // after its own push and before the next one.
        addStatic(shapes.back().get(), {0, 0, 0});
        // Bullet takes half extents: 6, 10, 6 is the game's 12 x 20 x 12 box. One shape serves all
        // forty buildings.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(6, 10, 6)));
        for (int i = 0; i < 40; ++i) addStatic(shapes.back().get(), {buildingAt(i).x, buildingAt(i).y, buildingAt(i).z});
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.15f, 1, 0.15f)));
        for (int i = 0; mode == 2 && i < kPosts; ++i) addStatic(shapes.back().get(), {postAt(i).x, postAt(i).y, postAt(i).z});
        auto compound = std::make_unique<btCompoundShape>();
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.2f, 0.25f, 0.8f)));
        // A Bullet box is centred on its origin, so the compound supplies the offset of 0.5
        // upwards that `center` gives in the game. It keeps only a pointer to the child, which is
        // why the child is stored in `shapes` as well.
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0.5f, 0}), shapes.back().get());
        shapes.push_back(std::move(compound));
        bike = addBody(shapes.back().get(), 250, {kBikeStart.x, kBikeStart.y, kBikeStart.z});
        bike->setAngularFactor({1, 1, 0});
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(1, 0.75f, 2.25f)));
        // Added after the bike, which gives the cars indices 1 to 3 in `bodies`.
        for (Vec3 p : kCarStarts) addBody(shapes.back().get(), 1200, {p.x, p.y, p.z});
    }

    void step() {
        const btTransform& t = bike->getWorldTransform();
        const btVector3 up = t.getBasis().getColumn(1);
        for (float z : {0.7f, -0.7f}) {
            // The ray runs from the hub down the bike's own up axis for 0.5 m: the wheel's radius
            // of 0.3 plus 0.2 of suspension. It starts 0.25 m below the chassis box, so it does
            // not hit the bike itself.
            const btVector3 from = t * btVector3(0, 0, z), to = from - up * 0.5f;
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            world.rayTest(from, to, ray);
            if (!ray.hasHit()) continue;
            // Both the velocity query and applyForce take the point as an offset from the centre
            // of mass in world axes.
            const btVector3 rel = ray.m_hitPointWorld - bike->getCenterOfMassPosition();
            const btVector3 v = bike->getVelocityInLocalPoint(rel);
            // The part of the ray left over beyond the hit: with the hub 0.35 m above the ground
            // the fraction is 0.7 and x is 0.15.
            const float x = (1 - ray.m_closestHitFraction) * 0.5f;
            // The spring starts to push once x passes 0.1, so an x of 0.15 gives 1750 N at rest,
            // less the damping. The lower limit of 0 keeps a rebounding wheel from pulling the
            // bike down to the ground.
            const float push = std::max(0.0f, 35000 * (x - 0.1f) - 4000 * v.dot(up));
            btVector3 f = ray.m_hitNormalWorld * push - v * 200.0f;  // and something for the tyre
            // Only the rear wheel drives, and only while it touches the ground, since a missed ray
            // has already left this pass.
            if (z < 0 && bike->getLinearVelocity().length() < kBikeCruise) f += t.getBasis().getColumn(2) * 400.0f;
            bike->applyForce(f, rel);
        }
        // Bullet multiplies vectors component by component, so the factor (1, 0, 1) removes the
        // height and the pull stays horizontal.
        const btVector3 toStart = btVector3(kBikeStart.x, 0, kBikeStart.z) - bike->getCenterOfMassPosition() * btVector3(1, 0, 1);
        bike->applyCentralForce(toStart * 100.0f);  // round and round, like the game's bike
        for (int i = 0; i < 3 && carsMove; ++i) {
            btRigidBody& c = *bodies[i + 1];
            const btVector3 p = c.getCenterOfMassPosition(), v = c.getLinearVelocity();
            const Vec3 f = carForce(kCarStarts[i], {p.x(), p.y(), p.z()}, {v.x(), v.y(), v.z()});
            // Bullet clears applied forces after a step, so they are given anew each time.
            c.applyCentralForce({f.x, f.y, f.z});
        }
        // With no substeps allowed, Bullet makes exactly one step of the length passed in,
        // matching the game world's single step.
        world.stepSimulation(kDt, 0, kDt);
    }
};

// Every measurement covers the same stretch of simulated time, steps 100 to 600 after the
// start, so that no figure depends on where a long run has wandered to.
constexpr int kWarmSteps = 100, kWindowSteps = 500;

// Builds a world and runs it for 100 steps, 2 s of simulated time, so that bodies have settled on
// the ground and the movement has begun before measuring.
template <class World>
std::unique_ptr<World> fresh(int mode) {
    auto w = std::make_unique<World>(mode);
    for (int i = 0; i < kWarmSteps; ++i) w->step();
    return w;
}

template <class World>
void stepWindowed(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    auto w = fresh<World>(mode);
    int n = 0;
    for (auto _ : state) {
        // The world is replaced before it can go beyond step 600. Building and warming its
        // successor happens with the clock stopped; the step after that is timed like any other.
        if (++n == kWindowSteps) {
            state.PauseTiming();
            w = fresh<World>(mode);
            n = 0;
            state.ResumeTiming();
        }
        w->step();
    }
}

void PhysicsStepGame(benchmark::State& state) { stepWindowed<GameWorld>(state); }
// One run for each of the modes 0, 1 and 2 described at GameWorld.
BENCHMARK(PhysicsStepGame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void PhysicsStepBare(benchmark::State& state) { stepWindowed<BareWorld>(state); }
BENCHMARK(PhysicsStepBare)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Both over the same window, in turns, so that the ratio does not depend on the machine's mood.
void PhysicsStepGameOverBare(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    double gameSeconds = 0, bareSeconds = 0;
    long steps = 0;
    for (auto _ : state) {
        // Both worlds are new in each iteration and go through the same number of steps, so the
        // totals stay comparable.
        auto game = fresh<GameWorld>(mode);
        auto bare = fresh<BareWorld>(mode);
        auto t0 = Clock::now();
        for (int i = 0; i < kWindowSteps; ++i) game->step();
        auto t1 = Clock::now();
        for (int i = 0; i < kWindowSteps; ++i) bare->step();
        auto t2 = Clock::now();
        const double g = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
        gameSeconds += g;
        bareSeconds += b;
        steps += kWindowSteps;
        // Manual time counts the two stepped windows only; building and warming the worlds falls
        // outside t0 to t2.
        state.SetIterationTime(g + b);
    }
    // `steps` counts each window once, and both worlds ran that many, so it divides either total.
    state.counters["game us"] = gameSeconds / static_cast<double>(steps) * 1e6;
    state.counters["bare us"] = bareSeconds / static_cast<double>(steps) * 1e6;
    state.counters["ratio"] = gameSeconds / bareSeconds;
}
BENCHMARK(PhysicsStepGameOverBare)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Agents on the map's navigation mesh, their destination moved every frame like the pursuers'.
void NavCrowdUpdate(benchmark::State& state) {
    auto engine = makeEngine();
    buildMap(*engine);
    const int n = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    // Candidate places lie 9 m apart in rows of 30, and the loop goes on until enough are free.
    // Thirty agents fit in the first row at z = -116, where no building is in the way; the test
    // matters for counts that reach later rows.
    for (int i = 0; agents.size() < static_cast<std::size_t>(n); ++i) {
        const Vec3 p{-130.0f + 9.0f * static_cast<float>(i % 30), 0, -130.0f + 30.0f * static_cast<float>(i / 30) + 14};
        if (inBuilding(p)) continue;
        GameObject& car = engine->createObject("Police");
        car.transform().setPosition(p);
        auto& a = car.addComponent<NavMeshAgent>();
        a.speed = 25, a.acceleration = 8, a.radius = 1.5f;
        agents.push_back(&a);
    }
    auto& nav = *engine->system<NavigationSystem>();
    // Called once map and agents exist, since the mesh has to be made from the finished geometry.
    nav.rebuild(*engine);
    if (!nav.hasNavMesh()) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    // Set by hand, because this case never runs an engine frame that would set it.
    engine->time().deltaTime = 1.0f / 60;
    float t = 0;
    auto frame = [&] {
        t += 1.0f / 60;
        // A circle of radius 100 at 0.3 rad/s moves the target at 30 m/s, faster than the agents'
        // 25, so following it round never brings them to rest.
        const Vec3 target{100 * std::cos(t * 0.3f), 0, 100 * std::sin(t * 0.3f)};  // the bike, riding round
        for (NavMeshAgent* a : agents) a->setDestination(target);
        nav.afterUpdate(*engine);
    };
    // Two simulated seconds untimed, so the agents are already under way when measuring begins.
    for (int i = 0; i < 120; ++i) frame();
    for (auto _ : state) frame();
    state.counters["agents"] = n;
}
BENCHMARK(NavCrowdUpdate)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
