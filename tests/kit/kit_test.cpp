// The motorbike kit: on-screen handlers, dashboard, chase camera, rider, bike switcher, skid
// marks and the on-screen control table.
#include <gtest/gtest.h>

#include <set>

#include "bike/bike_rig.h"
#include "kit/BikeCamera.h"
#include "kit/BikeSwitcher.h"
#include "kit/BikerAnimation.h"
#include "kit/kit_controls.h"
#include "kit/register.h"
#include "kit/Skidmarks.h"
#include "kit/WheelSkidmarks.h"
#include "kit/touch_layout.h"
#include "engine/physics/physics_system.h"
#include "platform/navigation.h"
#include "platform/physics.h"

using namespace bc;
using test::BikeRig;

namespace {

// Adds a component to a new object and wakes it only once `set` has filled its fields.
template <class T>
T& addWoken(BikeRig& r, const std::string& name, const std::function<void(T&)>& set) {
    GameObject& o = r.h->createObject(name);
    // Has to come before addComponent, or the component would wake with its fields still unset.
    o.setActive(false);
    T& c = o.addComponent<T>();
    set(c);
    // The component wakes inside this call, so a SceneError about its fields comes out of addWoken
    // itself; the tests with EXPECT_THROW count on that.
    o.setActive(true);
    return c;
}

// Needs r.bike to be set already. The camera keeps its default distance, height and lag, which the
// tests read back from it instead of repeating the numbers.
BikeCamera& cameraFor(BikeRig& r) {
    return addWoken<BikeCamera>(r, "MainCamera", [&](BikeCamera& c) {
        c.gameObject().addComponent<Camera>();
        c.bike = r.bike;
    });
}

// The bike's public fields, to see which of them a call changed.
nlohmann::json publicFields(const BikeControl& b) {
    // A new field of BikeControl has to be added here too, or a handler that changes it by mistake
    // goes unnoticed.
    return {{"accelFwd", b.accelFwd}, {"accelBack", b.accelBack}, {"steerAmount", b.steerAmount},
            {"brake", b.brake}, {"shift", b.shift}, {"steer", b.steer}, {"speed", b.speed},
            {"crash", b.crash}, {"Backward", b.Backward}, {"currentGear", b.currentGear},
            {"activeControl", b.activeControl}, {"powerShift", b.powerShift}};
}

// The handler and control table tests look up BikeCamera by name, so the kit's types must be
// registered first. SetUp runs before each test, so registering has to stand being repeated in one
// process. The aliases below give each group of tests its own suite name on this one fixture.
struct KitTest : ::testing::Test {
    void SetUp() override { registerKitComponents(); }
};

}  // namespace

using Handlers = KitTest;

TEST_F(Handlers, OnlyStoreTheirArgument) {
    // Each argument must differ from the field's value at rest; a handler storing the same value
    // again would count as no change.
    struct Case { const char* op; OpArg arg; std::function<bool(const BikeControl&)> stored; };
    const Case cases[] = {
        {"BikeAccelForward", 0.7f, [](const BikeControl& b) { return b.accelFwd == 0.7f; }},
        {"BikeAccelBack", -0.4f, [](const BikeControl& b) { return b.accelBack == -0.4f; }},
        {"BikeSteer", -1.0f, [](const BikeControl& b) { return b.steerAmount == -1; }},
        {"BikeHandBrake", true, [](const BikeControl& b) { return b.brake; }},
        {"BikeShift", true, [](const BikeControl& b) { return b.shift; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // A fresh rig for each case, so that a value stored by one handler is not still there for
        // the next.
        BikeRig r;
        BikeCamera& cam = cameraFor(r);
        const nlohmann::json before = publicFields(*r.bike);
        // The call goes by name through the registry, so it checks the registered name and
        // argument kind as well as the method. No frame is stepped afterwards, which leaves the
        // bike no chance to change fields of its own.
        callOperation(cam, *ComponentRegistry::instance().find("BikeCamera"), c.op, c.arg);
        EXPECT_TRUE(c.stored(*r.bike));
        // Nothing else moved.
        nlohmann::json after = publicFields(*r.bike);
        int changed = 0;
        // Adds one for each field that differs. Zero would mean nothing was stored, two or more
        // that the handler touched something else.
        for (auto& [k, v] : after.items()) changed += v != before[k];
        EXPECT_EQ(changed, 1);
    }
}

using DashboardValues = KitTest;

TEST_F(DashboardValues, GearTextShowsNeutralAndReverse) {
    struct Case { int gear; bool neutral; const char* text; };
    // Gear 0 stands for both neutral and reverse, and NeutralGear decides between them: set it
    // reads N, clear it reads R.
    const Case cases[] = {{0, true, "N"}, {0, false, "R"}, {1, false, "1"}, {5, false, "5"}};
    BikeRig r;
    for (const Case& c : cases) {
        r.bike->currentGear = c.gear;
        r.bike->NeutralGear = c.neutral;
        EXPECT_EQ(gearText(*r.bike), c.text);
    }
}

TEST_F(DashboardValues, FollowsTheBikeEveryFrame) {
    BikeRig r;
    BikeCamera& cam = cameraFor(r);
    r.bike->currentGear = 2;
    r.bike->motorRPM = 3000;
    r.setSpeed(54);
    // Holding boost uses up powerShift, so the boost reading has to follow a value that moves.
    r.input().setKey(keys::LeftShift, true);
    r.step(10);
    EXPECT_EQ(cam.dashboard.gear, "2");
    // Compared with the bike's present value, not the 54 set above, since the bike's own update
    // may change it during the ten frames.
    EXPECT_FLOAT_EQ(cam.dashboard.speed, r.bike->speed);
    EXPECT_FLOAT_EQ(cam.dashboard.rpm, r.bike->motorRPM);
    EXPECT_FLOAT_EQ(cam.dashboard.boost, r.bike->powerShift);
    // Proves that boost was spent; otherwise the comparison above could pass with both values
    // still at their full 100.
    EXPECT_LT(cam.dashboard.boost, 100);
    EXPECT_TRUE(cam.dashboard.automatic);
}

using ChaseCamera = KitTest;

TEST_F(ChaseCamera, StartsBehindAndAboveLookingAtTheRider) {
    BikeRig r([](BikeRig& r) { r.root->transform().setRotation(fromEuler(0, 90, 0)); });  // facing +x
    BikeCamera& cam = cameraFor(r);
    r.step();
    const Transform& t = cam.gameObject().transform();
    // One frame is enough to stand at the full distance: the first placement is not smoothed. With
    // the bike facing +x, behind it is negative x.
    EXPECT_NEAR(t.position().x, -cam.distance, 1e-4f);
    EXPECT_NEAR(t.position().y, cam.height, 1e-4f);
    EXPECT_NEAR(t.position().z, 0, 1e-4f);
    // The aim leads the rider along the bike's heading.
    const Vec3 aim = r.rider->transform().position() + Vec3{cam.lookAhead, 0, 0};
    // The dot product of two unit vectors is 1 only when they point the same way, so this compares
    // directions without working out angles.
    EXPECT_NEAR(glm::dot(t.forward(), glm::normalize(aim - t.position())), 1, 1e-4f);
}

TEST_F(ChaseCamera, FollowsSmoothly) {
    BikeRig r;
    BikeCamera& cam = cameraFor(r);
    r.step();
    const Vec3 start = cam.gameObject().transform().position();
    // A jump of 10 m in one frame leaves smoothing alone far behind, so the lag limit has to step
    // in.
    r.root->transform().setPosition({0, 0, 10});
    r.step();
    const float moved = cam.gameObject().transform().position().z - start.z;
    EXPECT_LT(moved, 10 - 0.5f);  // not all the way in one frame
    // The limit sets the distance here, not the smoothing: the camera covers 10 - maxLag metres.
    // Together with the check above, this needs maxLag to be over 0.5.
    EXPECT_NEAR(moved, 10 - cam.maxLag, 1e-3f);  // but never further behind than its lag allows
    r.step();
    EXPECT_GT(cam.gameObject().transform().position().z - start.z, moved);
    // At 0.02 s a step this is 6 s, long enough for the lag to die away.
    r.step(300);
    EXPECT_NEAR(cam.gameObject().transform().position().z, 10 - cam.distance, 1e-2f);
}

TEST_F(ChaseCamera, TrailsASharpTurnByNoMoreThanItsLagAngle) {
    BikeRig r;
    BikeCamera& cam = cameraFor(r);
    r.step();
    r.root->transform().setRotation(fromEuler(0, 90, 0));  // now facing +x
    // The height is dropped so that only the turn round the bike counts. The camera still stands
    // on the -z side when the bike turns to +x, so the angle starts at 90 degrees.
    auto behind = [&] {  // degrees between where the camera stands and straight behind the bike
        Vec3 d = cam.gameObject().transform().position() - r.root->transform().position();
        d.y = 0;
        return glm::degrees(std::acos(glm::dot(glm::normalize(d), Vec3{-1, 0, 0})));
    };
    r.step();
    EXPECT_GT(behind(), 5.0f) << "it swung round at once";
    // Half a degree of tolerance on top of the limit. The lower bound above catches a camera that
    // snaps round; this one catches a camera that is left looking at the bike's flank.
    EXPECT_LE(behind(), cam.maxLagAngle + 0.5f);
    r.step(300);
    EXPECT_LT(behind(), 0.5f);
}

TEST_F(ChaseCamera, ComesForwardOfAWallOrACarBehindTheBike) {
    struct Case { const char* what; bool agent; float cameraZ; };
    // The near face is at z = -2.75; the camera would stand at -5.5 behind the bike. Its near
    // plane's ball (0.25) and a margin (0.3) stay before the wall; a car is kept a metre further
    // off, as it moves on after the camera has been placed.
    for (Case c : {Case{"a wall", false, -2.75f + 0.55f}, Case{"a police car", true, -2.75f + 1.55f}}) {
        // Each case gets a new rig, because the first placement is not smoothed: one step then
        // shows the final position.
        BikeRig r;
        r.h->addSystem(std::make_unique<PhysicsSystem>());  // the rig has none of its own
        GameObject& wall = r.h->createObject("Wall");
        wall.transform().setPosition({0, 1, -3});
        // Wide and high enough that the way straight back is blocked. Half the depth, 0.25, puts
        // the near face at -3 + 0.25 = -2.75.
        wall.addComponent<BoxCollider>().size = {20, 10, 0.5f};
        // The box is the same in both cases; the agent on it is what earns the extra metre. The
        // camera is expected at z = -2.2 before the wall and at -1.2 before the car.
        if (c.agent) wall.addComponent<NavMeshAgent>();
        BikeCamera& cam = cameraFor(r);
        r.step();
        const Transform& t = cam.gameObject().transform();
        EXPECT_NEAR(t.position().z, c.cameraZ, 0.05f) << c.what;
        const Vec3 aim = r.rider->transform().position() + Vec3{0, 0, cam.lookAhead};
        EXPECT_NEAR(glm::dot(t.forward(), glm::normalize(aim - t.position())), 1, 1e-4f) << c.what;  // still aimed past the rider
    }
}

// A wall right behind the rider leaves no room behind: the camera looks down from above the
// rider instead of standing in the helmet.
TEST_F(ChaseCamera, RisesAboveTheRiderWhenAWallLeavesNoRoomBehind) {
    BikeRig r;
    r.h->addSystem(std::make_unique<PhysicsSystem>());
    GameObject& wall = r.h->createObject("Wall");
    // The near face lies at -0.9 + 0.25 = -0.65, the limit checked below.
    wall.transform().setPosition({0, 1, -0.9f});
    wall.addComponent<BoxCollider>().size = {20, 10, 0.5f};
    BikeCamera& cam = cameraFor(r);
    r.step();
    const Vec3 at = cam.gameObject().transform().position();
    // Measured from the pivot, the point the camera turns about, so the check holds when the
    // rider's height is changed.
    EXPECT_GT(at.y, cam.pivot().y + 1.0f) << "the camera stayed at the rider";
    EXPECT_GT(at.z, -0.65f) << "the camera went into the wall";
}

// A wall along the bike's flank, the bike heading a little away from it (scraping along it):
// straight behind is in the wall, so the camera swings round to the open side and stays back
// far enough to show the street ahead, instead of coming forward into the rider.
TEST_F(ChaseCamera, SwingsRoundAWallAlongTheBikesFlank) {
    BikeRig r;
    r.h->addSystem(std::make_unique<PhysicsSystem>());
    GameObject& wall = r.h->createObject("Wall");
    wall.transform().setPosition({-0.8f, 1, 0});  // its face at x = -0.6, along the bike
    wall.addComponent<BoxCollider>().size = {0.4f, 10, 30};
    // A yaw of 15 degrees turns the nose towards +x and the tail towards the wall. At 5.5 m
    // straight behind, the camera would be about 5.5 * sin 15 = 1.4 m to the side, well past the
    // face at -0.6.
    r.root->transform().setRotation(fromEuler(0, 15, 0));  // heading away from the wall
    BikeCamera& cam = cameraFor(r);
    // Enough frames for the swing to settle before the position is judged.
    r.step(120);
    const Vec3 at = cam.gameObject().transform().position();
    EXPECT_GT(glm::distance(at, cam.pivot()), 0.8f * cam.distance) << "the camera came forward into the rider";
    // The 0.25 is the near plane's ball again: the camera's centre has to stay at x above -0.35,
    // or the picture would cut into the wall.
    EXPECT_GT(at.x, -0.6f + 0.25f) << "the camera went into the wall";
    // Rules out the other escape, rising above the rider, which is meant for a wall that leaves no
    // room at all.
    EXPECT_LT(at.y, cam.pivot().y + cam.height + 0.1f) << "the camera looks down from above";
    // Once the wall is gone, it swings back to straight behind.
    wall.setActive(false);
    r.step(300);
    const Vec3 back = cam.gameObject().transform().position() - r.root->transform().position();
    // Height is left out, so this compares headings only: 1 means the camera is straight behind
    // once more.
    EXPECT_NEAR(glm::dot(glm::normalize(Vec3{back.x, 0, back.z}), -r.root->transform().forward()), 1, 1e-3f);
}

TEST_F(ChaseCamera, SwitchViewCyclesThroughTheViewpoints) {
    // Declared outside the setup function, so the pointers are still there for the checks after
    // the rig has been built.
    GameObject* views[2] = {};
    BikeRig r([&](BikeRig& r) {
        views[0] = r.child("Cockpit", r.mainBody, {0, 1.2f, 0.2f});
        views[1] = r.child("Side", r.root, {3, 1, 0});
        views[1]->transform().setLocalRotation(fromEuler(0, -90, 0));
        r.bike->bikeSetting.cameraSwitchView = {views[0], views[1]};
    });
    BikeCamera& cam = cameraFor(r);
    r.step();
    // The two viewpoints plus the chase view, which is view 0.
    EXPECT_EQ(cam.viewCount(), 3);
    const Transform& t = cam.gameObject().transform();
    // Four switches go once round and one further, so the wrap from the last view to 0 and the
    // step out of 0 are both covered.
    for (int expected : {1, 2, 0, 1}) {
        cam.SwitchView();
        r.step();
        EXPECT_EQ(cam.view, expected);
        if (expected == 0) {
            EXPECT_NEAR(t.position().z, -cam.distance, 1e-3f);
            continue;
        }
        // View 0 has no object of its own, so view n takes its place and rotation from views[n -
        // 1].
        const Transform& v = views[expected - 1]->transform();
        EXPECT_NEAR(glm::length(t.position() - v.position()), 0, 1e-4f);
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // does not matter.
        EXPECT_NEAR(std::fabs(glm::dot(t.rotation(), v.rotation())), 1, 1e-5f);
    }
}

using Rider = KitTest;

TEST_F(Rider, PostureFromSteeringSpeedAndReversing) {
    // The posture holds angles in degrees: x leans forward, y turns to look back, z leans
    // sideways, negative to the right.
    struct Case { float steer, speed; bool backward; Vec3 posture; };
    const Case cases[] = {
        {0, 0, false, {0, 0, 0}},
        {1, 0, false, {0, 0, 0}},          // no lean standing still
        {1, 50, false, {7.5f, 0, -25}},    // steering right leans right
        {-0.5f, 200, false, {15, 0, 12.5f}},
        {0, 2, true, {0.3f, 40, 0}},       // looking back while reversing
    };
    BikeRig r;
    for (const Case& c : cases) {
        r.bike->steer = c.steer;
        r.bike->speed = c.speed;
        r.bike->Backward = c.backward;
        // The limits are 25 for the sideways lean, 15 forward and 40 looking back. The forward
        // lean grows with speed up to 100: 15 * 50 / 100 = 7.5, while 200 is held at 15. A steer
        // of -0.5 at speed gives -25 * -0.5 = 12.5.
        const Vec3 p = BikerAnimation::targetPosture(*r.bike, 25, 15, 40);
        EXPECT_NEAR(p.x, c.posture.x, 1e-4f) << c.steer << " " << c.speed;
        EXPECT_NEAR(p.y, c.posture.y, 1e-4f);
        EXPECT_NEAR(p.z, c.posture.z, 1e-4f);
    }
}

TEST_F(Rider, LeansTheRiderObjectTowardsThePosture) {
    // In touch mode the bike steers by steerAmount, which the test sets below, and not by the
    // input axes.
    BikeRig r([](BikeRig& r) { r.bike->controlMode = ControlMode::touch; });
    auto& anim = addWoken<BikerAnimation>(r, "RiderAnimation", [&](BikerAnimation& a) { a.bike = r.bike; });
    r.bike->steerAmount = 1;
    r.setSpeed(100);
    // The rider eases into the posture, so it takes many frames before the final angles can be
    // compared.
    r.step(300);
    EXPECT_NEAR(anim.posture().z, -25, 1e-2f);
    EXPECT_NEAR(anim.posture().x, 15, 1e-2f);
    // The posture is applied as a local rotation, so the lean is relative to the rider's parent
    // and adds to the bike's own.
    const Quat expected = fromEuler(anim.posture());
    EXPECT_NEAR(std::fabs(glm::dot(r.rider->transform().localRotation(), expected)), 1, 1e-5f);
}

TEST_F(Rider, AfterACrashItResetsTheRiderAndClearsTheCrash) {
    BikeRig r;
    auto& anim = addWoken<BikerAnimation>(r, "RiderAnimation", [&](BikerAnimation& a) {
        a.bike = r.bike;
        a.resetDelay = 2;
    });
    // Taken before the crash, as the place the rider has to return to.
    const Vec3 seat = r.rider->transform().localPosition();
    r.step();
    r.bike->crash = true;
    r.step();
    EXPECT_TRUE(anim.thrown());
    EXPECT_GT(glm::length(r.rider->transform().localPosition() - seat), 0.5f);
    // With the crash frame, 96 steps make 1.92 s, just short of the delay of 2 s. The ten steps
    // after this bring it to 2.12 s, so the reset must fall between the two checks.
    r.step(95);  // 1.9 s
    EXPECT_TRUE(r.bike->crash);
    r.step(10);
    // The rider's animation ends the crash: it clears the bike's flag in the reset that seats the
    // rider again.
    EXPECT_FALSE(r.bike->crash);
    EXPECT_FALSE(anim.thrown());
    // Compared without tolerance: the seat position has to be put back as it was, not merely
    // approached.
    EXPECT_EQ(r.rider->transform().localPosition(), seat);
    EXPECT_EQ(r.rider->transform().localRotation(), identityRotation());
}

// The bike is a required reference; leaving it unset has to fail on waking, not later in the
// middle of a ride.
TEST_F(Rider, NeedsABike) {
    BikeRig r;
    EXPECT_THROW(addWoken<BikerAnimation>(r, "Lonely", [](BikerAnimation&) {}), SceneError);
}

using Switcher = KitTest;

TEST_F(Switcher, OnlyTheSelectedBikeTakesInput) {
    BikeRig a;
    // A second bike on the same engine.
    GameObject& other = a.h->createObject("Bike2");
    // Kept inactive until the fields have been copied, for the same reason as in addWoken.
    other.setActive(false);
    other.addComponent<test::FakeBody>();
    BikeControl& b2 = other.addComponent<BikeControl>();
    // The copy takes over activeControl and the other settings too, so what should differ has to
    // be set after it.
    b2 = *a.bike;  // same references: enough for a bike that stands by
    b2.activeControl = true;
    other.setActive(true);
    BikeCamera& cam = cameraFor(a);
    auto& sw = addWoken<BikeSwitcher>(a, "Switcher", [&](BikeSwitcher& s) {
        s.bikes = {a.bike, &b2};
        // Starting with the second bike shows that the switcher applies its starting index, and
        // does not just leave the first bike in charge.
        s.current = 1;
        s.camera = &cam;
    });
    a.step();
    EXPECT_FALSE(a.bike->activeControl);
    EXPECT_TRUE(b2.activeControl);
    // cameraFor gave the camera the first bike, so the switcher has moved it.
    EXPECT_EQ(cam.bike, &b2);
    // No frame is stepped from here on: control and camera have to change hands within the call.
    sw.SelectBike(0);
    EXPECT_TRUE(a.bike->activeControl);
    EXPECT_FALSE(b2.activeControl);
    // Two bikes make 0 and 1 the valid indexes. Anything else leaves the selection as it was.
    sw.SelectBike(5);  // ignored
    EXPECT_EQ(sw.current, 0);
    sw.NextBike();
    EXPECT_EQ(sw.current, 1);
    // From the last bike it goes back round to the first.
    sw.NextBike();
    EXPECT_EQ(sw.current, 0);
    EXPECT_EQ(cam.bike, a.bike);
}

TEST_F(Switcher, BadListsAreSceneErrors) {
    BikeRig r;
    // An empty list leaves nothing to select. The case below has one bike, so index 1 is already
    // out of range.
    EXPECT_THROW(addWoken<BikeSwitcher>(r, "S1", [](BikeSwitcher&) {}), SceneError);
    EXPECT_THROW(addWoken<BikeSwitcher>(r, "S2", [&](BikeSwitcher& s) {
                     s.bikes = {r.bike};
                     s.current = 1;
                 }),
                 SceneError);
}

using SkidMarks = KitTest;

namespace {

// The component goes in through the rig's setup function with its limit already set, so the limit
// is there to be handed on to the wheels. The rig is built directly in the caller's variable, not
// copied.
BikeRig bikeWithMarks(int maxMarks) {
    return BikeRig([maxMarks](BikeRig& r) { r.root->addComponent<WheelSkidmarks>().maxMarks = maxMarks; });
}

// Dereferences without a check: the marks must have been added to the wheel's own object already,
// so the tests step the rig once before calling it.
Skidmarks& marksOf(WheelCollider& c) { return *c.gameObject().getComponent<Skidmarks>(); }
const TrailMesh& trailOf(WheelCollider& c) { return *marksOf(c).trail(); }

// Rolls the rear wheel forwards by `step` metres a physics step, its tread sliding by `slide`.
void roll(BikeRig& r, int steps, float step, float slide = 1.0f) {
    for (int i = 0; i < steps; ++i) {
        // Writes the contact by hand before each step, as the rig has no physics system to work it
        // out. The marks follow this contact point, so moving it is all that rolling takes here.
        WheelCollider& c = r.rear();
        c.state.hit.point += Vec3{0, 0, step};
        c.state.hit.slide = slide;
        r.step();
    }
}

}  // namespace

TEST_F(SkidMarks, EveryWheelColliderGetsThem) {
    BikeRig r = bikeWithMarks(64);
    r.step();
    ASSERT_NE(r.front().gameObject().getComponent<Skidmarks>(), nullptr);
    ASSERT_NE(r.rear().gameObject().getComponent<Skidmarks>(), nullptr);
    // The limit set on the bike's root is handed down to each wheel's marks.
    EXPECT_EQ(marksOf(r.rear()).maxMarks, 64);
    EXPECT_EQ(r.root->getComponent<Skidmarks>(), nullptr);
}

TEST_F(SkidMarks, LaidWhileTheWheelTouches) {
    BikeRig r = bikeWithMarks(64);
    // Wheel 1 is the rear and 0 the front, so this bike rides on its rear wheel alone.
    r.touch(1, r.street);
    r.lift(0);
    r.step();
    roll(r, 10, 0.3f);
    const TrailMesh& rear = trailOf(r.rear());
    EXPECT_FALSE(marksOf(r.front()).enabled());
    EXPECT_EQ(trailOf(r.front()).size(), 0u);
    // Ten rolls give at least nine quads, since the first may do no more than fix where the strip
    // begins.
    ASSERT_GE(rear.size(), 9u);
    EXPECT_EQ(rear.color, (Color{0.05f, 0.05f, 0.05f, 0.75f})) << "near black";
    const TrailQuad& q = rear.at(rear.size() - 1);
    // Corners 1 and 2 run along one side of the quad from back to front; 2 and 3 are the two ends
    // of its front edge.
    EXPECT_NEAR(q.corners[2].z - q.corners[1].z, 0.3f, 1e-4f);       // one segment long
    EXPECT_NEAR(glm::length(q.corners[2] - q.corners[3]), 0.25f, 1e-4f);  // one mark wide
    // Lifted 0.02 above the contact point, so that the mark does not lie in the same plane as the
    // road.
    EXPECT_NEAR(q.corners[2].y, r.rear().state.hit.point.y + 0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(q.strength, 1);
    // Consecutive quads join.
    EXPECT_EQ(rear.at(rear.size() - 2).corners[2], q.corners[1]);

    // In the air: disabled, nothing laid.
    const std::size_t laid = rear.laidCount();
    r.lift(1);
    roll(r, 5, 0.3f);
    EXPECT_FALSE(marksOf(r.rear()).enabled());
    EXPECT_EQ(rear.laidCount(), laid);

    // Back on the ground a new strip starts where the wheel first slides.
    r.touch(1, r.street);
    r.step();
    roll(r, 3, 0.3f);
    const TrailQuad& fresh = rear.at(rear.size() - 2);
    // Of the three rolls, the first starts the strip and the others lay two quads, so the older
    // one begins two rolls back, 2 * 0.3 = 0.6. Had the strip been joined across the jump, it
    // would begin further back.
    EXPECT_NEAR(fresh.corners[1].z, r.rear().state.hit.point.z - 0.6f, 1e-4f);
}

// A tyre rolling within its grip marks nothing; a slide starts a strip, dark as it slides.
TEST_F(SkidMarks, OnlyASlideLeavesAMark) {
    BikeRig r = bikeWithMarks(64);
    r.touch(1, r.street);
    r.step();
    roll(r, 10, 0.3f, 0.0f);
    const TrailMesh& rear = trailOf(r.rear());
    EXPECT_EQ(rear.laidCount(), 0u) << "a rolling tyre leaves a strip";
    roll(r, 3, 0.3f, 0.5f);
    // Three sliding rolls: one to start the strip, two that lay a quad each. ASSERT, because at(1)
    // below needs both.
    ASSERT_EQ(rear.laidCount(), 2u);
    EXPECT_NEAR(rear.at(1).strength, 0.5f, 1e-4f);
}

TEST_F(SkidMarks, TheRingKeepsOnlyTheNewest) {
    BikeRig r = bikeWithMarks(4);
    r.touch(1, r.street);
    r.step();
    roll(r, 10, 0.5f);  // the marks start in the first frame; the first roll begins the strip
    const TrailMesh& rear = trailOf(r.rear());
    EXPECT_EQ(rear.size(), 4u);
    // Ten rolls lay nine quads; with room for four, the first five have been overwritten.
    EXPECT_EQ(rear.laidCount(), 9u);
    // Index 0 is the oldest quad still kept, so z has to rise with the index even after the ring
    // has wrapped.
    for (std::size_t i = 1; i < rear.size(); ++i) EXPECT_GT(rear.at(i).corners[2].z, rear.at(i - 1).corners[2].z);
    EXPECT_NEAR(rear.at(3).corners[2].z, r.rear().state.hit.point.z, 1e-4f);
}

TEST_F(SkidMarks, ShortMovesWaitForAFullSegment) {
    BikeRig r = bikeWithMarks(16);
    r.touch(1, r.street);
    r.step();
    // The first roll sets the start and the next two cover 0.1 m, too short for a segment. Two
    // more make 0.2 m, which is enough for one quad but not for two.
    roll(r, 3, 0.05f);
    EXPECT_EQ(trailOf(r.rear()).laidCount(), 0u);
    roll(r, 2, 0.05f);
    EXPECT_EQ(trailOf(r.rear()).laidCount(), 1u);
}

using TouchTable = KitTest;

TEST_F(TouchTable, EveryControlMapsToSomethingThatExists) {
    const ComponentType* camera = ComponentRegistry::instance().find("BikeCamera");
    ASSERT_NE(camera, nullptr);
    std::set<std::string_view> ids;
    for (const TouchControl& c : touchLayout()) {
        SCOPED_TRACE(std::string(c.id));
        // insert reports false for an id already in the set. Controls are found by id, so two with
        // the same one could not be told apart.
        EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id";
        // A control needs an input, a handler or both, or pressing it would do nothing.
        EXPECT_TRUE(c.input != TouchInput::None || !c.handler.empty());
        if (!c.handler.empty()) {
            // Handlers are stored as names, which the compiler cannot check; a misspelt one is
            // caught here.
            const OpInfo* op = camera->findOp(std::string(c.handler));
            ASSERT_NE(op, nullptr);
            // The kind of argument the table promises must be the kind the operation was
            // registered with.
            const ArgKind want = c.arg == HandlerArg::Float ? ArgKind::Float
                                 : c.arg == HandlerArg::Flag ? ArgKind::Bool
                                                             : ArgKind::None;
            EXPECT_EQ(op->arg, want);
        }
        EXPECT_GT(c.width, 0);
        EXPECT_GT(c.height, 0);
    }
    // The loop above would pass on an empty table, so these controls are asked for by name.
    for (const char* id : {"steerLeft", "steerRight", "throttle", "backPedal", "handBrake", "boost", "reverse",
                           "gearUp", "gearDown"})
        EXPECT_NE(findTouchControl(id), nullptr) << id;
}

TEST_F(TouchTable, PressesFeedBothModes) {
    // One press has to reach both the simulated input and, through the camera's handlers, the
    // bike's own fields. Controls that have no handler check the input alone.
    struct Case {
        const char* id;
        std::function<bool(ScriptedInput&, const BikeControl&)> whileHeld;
        std::function<bool(ScriptedInput&, const BikeControl&)> afterRelease;
    };
    const Case cases[] = {
        {"throttle", [](ScriptedInput& in, const BikeControl& b) { return in.axis("Vertical") == 1 && b.accelFwd == 1; },
         [](ScriptedInput& in, const BikeControl& b) { return in.axis("Vertical") == 0 && b.accelFwd == 0; }},
        {"backPedal", [](ScriptedInput& in, const BikeControl& b) { return in.axis("Vertical") == -1 && b.accelBack == -1; },
         [](ScriptedInput& in, const BikeControl& b) { return in.axis("Vertical") == 0 && b.accelBack == 0; }},
        {"steerLeft", [](ScriptedInput& in, const BikeControl& b) { return in.axis("Horizontal") == -1 && b.steerAmount == -1; },
         [](ScriptedInput& in, const BikeControl& b) { return in.axis("Horizontal") == 0 && b.steerAmount == 0; }},
        {"handBrake", [](ScriptedInput& in, const BikeControl& b) { return in.buttonHeld("Jump") && b.brake; },
         [](ScriptedInput& in, const BikeControl& b) { return !in.buttonHeld("Jump") && !b.brake; }},
        {"boost", [](ScriptedInput& in, const BikeControl& b) { return in.keyHeld(keys::LeftShift) && in.keyDown(keys::LeftShift) && b.shift; },
         [](ScriptedInput& in, const BikeControl& b) { return !in.keyHeld(keys::LeftShift) && !b.shift; }},
        {"reverse", [](ScriptedInput& in, const BikeControl&) { return in.keyHeld(keys::O); },
         [](ScriptedInput& in, const BikeControl&) { return !in.keyHeld(keys::O); }},
        {"gearUp", [](ScriptedInput& in, const BikeControl&) { return in.keyDown(keys::PageUp); },
         [](ScriptedInput& in, const BikeControl&) { return !in.keyHeld(keys::PageUp); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BikeRig r;
        BikeCamera& cam = cameraFor(r);
        const TouchControl* control = findTouchControl(c.id);
        ASSERT_NE(control, nullptr);
        // Checked without stepping a frame, so the values are those the press itself left behind.
        pressTouchControl(*control, true, r.input(), &cam);
        EXPECT_TRUE(c.whileHeld(r.input(), *r.bike));
        // The release has to bring the axes and fields back to rest, or the bike would go on
        // driving after the finger is lifted.
        pressTouchControl(*control, false, r.input(), &cam);
        EXPECT_TRUE(c.afterRelease(r.input(), *r.bike));
    }
}

TEST_F(TouchTable, CameraButtonSwitchesOncePerPress) {
    GameObject* view = nullptr;
    BikeRig r([&](BikeRig& r) {
        view = r.child("Cockpit", r.mainBody, {0, 1.2f, 0.2f});
        r.bike->bikeSetting.cameraSwitchView = {view};
    });
    BikeCamera& cam = cameraFor(r);
    const TouchControl& c = *findTouchControl("camera");
    // There are two views here, so a release that switched as well would come back round to 0 and
    // the check would fail.
    pressTouchControl(c, true, r.input(), &cam);
    pressTouchControl(c, false, r.input(), &cam);
    EXPECT_EQ(cam.view, 1);
}

using KitFrontEnd = KitTest;

// What the kit hands a front end: every binding's on-screen controls are in its table, the handlers
// reach the bike only once a camera found at the scene's load shows one, and the dashboard is
// that camera's.
TEST_F(KitFrontEnd, BindingsNameTheTableAndHandlersReachTheShownBike) {
    FrontEndControls c;
    addKitControls(c);
    // Compares addresses: the front end gets the kit's own table, not a copy that could differ
    // from it.
    EXPECT_EQ(c.onScreen.data(), touchLayout().data());
    ASSERT_FALSE(c.bindings.empty());
    for (const Binding& row : c.bindings) {
        SCOPED_TRACE(row.id);
        for (std::string_view id : row.controls) EXPECT_NE(findTouchControl(id), nullptr) << id;
    }

    BikeRig r;
    // No camera has been made yet, so there is nothing to drive and no dashboard to show.
    EXPECT_FALSE(c.driving(*r.h));
    EXPECT_EQ(c.dashboard(*r.h), nullptr);
    c.pressControl(*r.h, *findTouchControl("throttle"), true);  // no camera: nothing happens
    EXPECT_EQ(r.bike->accelFwd, 0);
    BikeCamera& cam = cameraFor(r);
    EXPECT_FALSE(c.driving(*r.h)) << "a camera made after the load is not looked for";
    // Plays the part of the scene's load by calling the registered functions by hand; this is when
    // the camera is looked up.
    for (const auto& found : c.sceneLoaded) found(*r.h);
    EXPECT_TRUE(c.driving(*r.h));
    EXPECT_EQ(c.dashboard(*r.h), &cam.dashboard);
    c.pressControl(*r.h, *findTouchControl("throttle"), true);
    EXPECT_EQ(r.bike->accelFwd, 1);
    // pressControl calls the handler and leaves the input alone, unlike pressTouchControl, which
    // feeds both. Otherwise the press would be entered twice.
    EXPECT_EQ(r.input().axis("Vertical"), 0) << "the front end's input has the press already";
    c.pressControl(*r.h, *findTouchControl("throttle"), false);
    EXPECT_EQ(r.bike->accelFwd, 0);
    // Driving depends on the camera being there and active; the dashboard also needs a bike for
    // the camera to show.
    cam.bike = nullptr;
    EXPECT_EQ(c.dashboard(*r.h), nullptr) << "no bike, no dashboard";
    EXPECT_TRUE(c.driving(*r.h));
    cam.gameObject().setActive(false);
    EXPECT_FALSE(c.driving(*r.h)) << "the camera switched off";
}
