// Rigid bodies and colliders as game code uses them: scene fields, kinematic bodies, frozen
// axes, moving to a rotation, drag, colliders switched and moved by code, ray casts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "physics_fixtures.h"
#include "platform/reflect.h"

using namespace bc;
using namespace bc::test;

namespace {

// Owns an engine for the length of a test. References from obj() and body() point into its scene,
// so they must not be used after the object is destroyed or another scene is loaded.
struct World {
    PhysicsEngine h;
    // The argument is one or more JSON objects joined by commas, without brackets round them:
    // scene() makes the whole scene text of it.
    explicit World(const std::string& objects) { h.loadSceneText(scene(objects)); }
    // The name must be in the scene, since the result is dereferenced unchecked. Objects that are
    // switched off are looked up this way too.
    GameObject& obj(const char* name) { return *h->findByName(name); }
    RigidBody& body(const char* name) { return *obj(name).getComponent<RigidBody>(); }
};

// A world of `objects` that has settled, been changed by code, and taken one step since.
std::unique_ptr<World> afterChange(const std::string& objects, const std::function<void(World&)>& change) {
    // Two steps come first, so that the change meets bodies and colliders already in the physics
    // and not ones still to be made from the scene. The single step after it is all the time a
    // change has to take effect.
    auto w = std::make_unique<World>(objects);
    w->h.steps(2);
    change(*w);
    w->h.steps(1);
    return w;
}

// Without gravity it moves only as a test makes it move. At y = 5 and 0.5 high it reaches from
// 4.75 to 5.25, which the ray cast test counts on.
const char* kFloatingBox = R"({"name": "Box", "position": [0, 5, 0], "components": [
    {"type": "RigidBody", "mass": 10, "useGravity": false}, {"type": "BoxCollider", "size": [1, 0.5, 2]}]})";

}  // namespace

TEST(RigidBody, SceneFieldsReachTheComponents) {
    World w(R"({"name": "Car", "components": [
        {"type": "RigidBody", "mass": 5, "drag": 0.5, "angularDrag": 2, "useGravity": false, "isKinematic": true,
         "constraints": 64, "centerOfMass": [0, -1, 0]},
        {"type": "BoxCollider", "isTrigger": true, "friction": 0.3, "bounciness": 0.2, "center": [0, 1, 0], "size": [2, 1, 4]},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 3, "direction": 2},
        {"type": "MeshCollider", "mesh": "ramp"}]},
       {"name": "Plain", "components": [{"type": "RigidBody"}, {"type": "SphereCollider", "enabled": false, "radius": 2}]})");
    RigidBody& rb = w.body("Car");
    EXPECT_EQ(rb.mass(), 5);
    // An exact comparison is sound here: 0.5 has an exact float. For 0.3 and 0.2 below, the value
    // read must round to the same float as the literal.
    EXPECT_EQ(rb.drag(), 0.5f);
    EXPECT_EQ(rb.angularDrag(), 2);
    EXPECT_FALSE(rb.useGravity());
    EXPECT_TRUE(rb.isKinematic());
    // The scene gives the constraints as a number, the bit mask itself: 64 is rotation about z.
    EXPECT_EQ(rb.constraints(), kFreezeRotationZ);
    EXPECT_EQ(rb.centerOfMass(), Vec3(0, -1, 0));
    auto* box = w.obj("Car").getComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->friction, 0.3f);
    EXPECT_EQ(box->bounciness, 0.2f);
    EXPECT_EQ(box->size, Vec3(2, 1, 4));
    EXPECT_EQ(w.obj("Car").getComponent<CapsuleCollider>()->direction, 2);
    EXPECT_EQ(w.obj("Car").getComponent<MeshCollider>()->mesh, "ramp");
    RigidBody& plain = w.body("Plain");  // a body the scene sets nothing on: mass 1, light drag, gravity on
    EXPECT_EQ(plain.mass(), 1);
    EXPECT_EQ(plain.angularDrag(), 0.05f);
    EXPECT_TRUE(plain.useGravity());
    EXPECT_EQ(plain.centerOfMass(), Vec3(0));
    // A component switched off in the scene is still made and still found; it is its enabled flag
    // that is off.
    EXPECT_FALSE(w.obj("Plain").getComponent<SphereCollider>()->enabled());
}

TEST(RigidBody, WheelFieldsIncludingTheNestedRecordsAreRead) {
    World w(R"({"name": "W", "components": [{"type": "WheelCollider", "radius": 0.3, "mass": 1000,
        "suspensionDistance": 0.2, "suspensionSpring": {"spring": 1, "damper": 2, "targetPosition": 0.3},
        "forwardFriction": {"extremumSlip": 0.1, "extremumValue": 2, "asymptoteSlip": 0.9, "asymptoteValue": 0.4, "stiffness": 3},
        "sidewaysFriction": {"stiffness": 0.5}, "motorTorque": 10, "brakeTorque": 20, "steerAngle": 5, "center": [0, 1, 0]}]})");
    auto* wc = w.obj("W").getComponent<WheelCollider>();
    EXPECT_EQ(wc->suspensionSpring.targetPosition, 0.3f);
    EXPECT_EQ(wc->suspensionSpring.damper, 2);
    EXPECT_EQ(wc->forwardFriction.extremumValue, 2);
    EXPECT_EQ(wc->forwardFriction.stiffness, 3);
    // A nested record may give some of its fields. This one sets stiffness alone, and the slip
    // checked next has to keep its default and not become zero.
    EXPECT_EQ(wc->sidewaysFriction.stiffness, 0.5f);
    EXPECT_EQ(wc->sidewaysFriction.extremumSlip, wheel_tuning::kSidewaysExtremumSlip);  // untouched: the default
    EXPECT_EQ(wc->steerAngle, 5);
    EXPECT_EQ(wc->center, Vec3(0, 1, 0));
}

TEST(RigidBody, BadFieldsAreErrorsNamingTheFileObjectAndField) {
    // Each case pairs one bad component with a word its message must hold. They cover an unknown
    // mesh, a wrong type, an unknown nested field and numbers out of range, some of them right at
    // the limit, such as a load sensitivity of 1.
    struct Case { const char* component; const char* mentions; } cases[] = {
        {R"({"type": "MeshCollider", "mesh": "teapot"})", "teapot"},
        {R"({"type": "RigidBody", "mass": "heavy"})", "mass"},
        {R"({"type": "WheelCollider", "suspensionSpring": {"stiff": 1}})", "stiff"},
        {R"({"type": "RigidBody", "inertia": [1, -2, 1]})", "inertia"},
        {R"({"type": "RigidBody", "wheelModel": {"referenceLoad": 0}})", "referenceLoad"},
        {R"({"type": "RigidBody", "wheelModel": {"loadSensitivity": 1}})", "loadSensitivity"},
        {R"({"type": "RigidBody", "wheelModel": {"brakeTorqueUnit": -1}})", "torque"},
        {R"({"type": "RigidBody", "wheelModel": {"inertiaFactor": 0}})", "inertiaFactor"},
        {R"({"type": "RigidBody", "wheelModel": {"brakeExponent": 0}})", "brakeExponent"},
        {R"({"type": "RigidBody", "wheelModel": {"brakeReference": -1}})", "brakeReference"},
        {R"({"type": "RigidBody", "wheelModel": {"sidewaysLoadSensitivity": 1}})", "sidewaysLoadSensitivity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        PhysicsEngine h;
        try {
            // The scene comes from the string; the second argument is the file name the error has
            // to report.
            h.loadSceneText(scene(std::string(R"({"name": "Odd", "components": [)") + c.component + "]}"), "bad-physics.json");
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("bad-physics.json"), std::string::npos) << m;
            EXPECT_NE(m.find("Odd"), std::string::npos) << m;
            // The search minds upper and lower case: for brakeTorqueUnit the message must hold
            // "torque" in small letters, which the field's own name does not.
            EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
        }
    }
}

TEST(RigidBody, AnInertiaSetInTheSceneReplacesTheCollidersOwn) {
    // The same push at the same point turns each body by the inverse of its inertia about y.
    World w(R"({"name": "Own", "position": [0, 5, 0], "components": [
        {"type": "RigidBody", "mass": 10, "useGravity": false}, {"type": "BoxCollider", "size": [1, 0.5, 2]}]},
       {"name": "Set", "position": [10, 5, 0], "components": [
        {"type": "RigidBody", "mass": 10, "useGravity": false, "inertia": [1, 1, 1]}, {"type": "BoxCollider", "size": [1, 0.5, 2]}]})");
    // 10 * (1 + 4) / 12 = 4.17 kg m2, against the 1 set in the scene for the other body.
    const float own = 10.0f * (1 + 4) / 12;  // a box of 1 by 2 about y
    for (const char* name : {"Own", "Set"}) {
        RigidBody& rb = w.body(name);
        // 1 N along x at an arm of 1 m along z is a torque of 1 N m about +y, the same for both
        // bodies.
        rb.addForceAtPosition({1, 0, 0}, rb.position() + Vec3(0, 0, 1));
    }
    w.h.steps(1);
    const float yOwn = w.body("Own").angularVelocity().y, ySet = w.body("Set").angularVelocity().y;
    // Comparing the two speeds cancels the torque, the step time and the angular drag, which are
    // alike for both. What is left is the inverse ratio of the inertias, 4.17 / 1, checked to
    // within 3 percent.
    EXPECT_NEAR(ySet / yOwn, own / 1.0f, 0.03f * own);
}

TEST(RigidBody, AKinematicBodyIgnoresForcesAndGravityUntilSwitchedBack) {
    World w(R"({"name": "K", "position": [0, 5, 0], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider"}]})");
    RigidBody& k = w.body("K");
    // Forces are added anew before each step. On a dynamic body of the default 1 kg, 100 N would
    // add 2 m/s a step, so any leak would show plainly.
    for (int s = 0; s < 20; ++s) {
        k.addForce({100, 0, 0});
        k.addForceAtPosition({0, 0, 50}, {1, 5, 0});
        w.h.steps(1);
    }
    // Compared exactly, not nearly: a kinematic body is not integrated, so not even rounding may
    // shift it.
    EXPECT_EQ(w.obj("K").transform().position(), Vec3(0, 5, 0));
    EXPECT_EQ(k.velocity(), Vec3(0));
    EXPECT_EQ(w.obj("K").transform().rotation(), identityRotation());
    k.setKinematic(false);
    // 25 steps are half a second. At about 9.8 m/s2 that is a fall of some 1.2 m, from 5 to below
    // 4.
    w.h.steps(25);
    EXPECT_LT(w.obj("K").transform().position().y, 4.0f);  // now it falls
}

TEST(RigidBody, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    World w(std::string(kFloatingBox) +
            R"(, {"name": "Pusher", "position": [-3, 5, 0], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider"}]})");
    GameObject& pusher = w.obj("Pusher");
    for (int s = 0; s < 100; ++s) {
        // 0.05 m a step is 2.5 m/s. Both boxes are 1 m wide along x, so they touch when their
        // centres are 1 m apart: with the pusher at -1, at s = 40.
        pusher.transform().setPosition({-3 + 0.05f * s, 5, 0});
        w.h.steps(1);
    }
    // The last step has s = 99: -3 + 0.05 * 99 = 1.95.
    EXPECT_NEAR(pusher.transform().position().x, 1.95f, 1e-5f);  // where code put it, not moved back
    // Faces touching would put the box at 1.95 + 1 = 2.95. The lower bound leaves room for some
    // overlap while still proving it was pushed from 0.
    EXPECT_GT(w.obj("Box").transform().position().x, 2.3f);       // pushed ahead of it
}

TEST(RigidBody, ForcesAccelerateTheCentreOfMassAndAtAPointAlsoTurn) {
    World w(kFloatingBox);
    RigidBody& b = w.body("Box");
    b.addForce({10, 0, 0});  // 10 N on 10 kg for one step
    w.h.steps(1);
    // 10 N / 10 kg * 0.02 s = 0.02 m/s. A step is 0.02 s throughout these tests.
    EXPECT_NEAR(b.velocity().x, 0.02f, 1e-5f);
    EXPECT_NEAR(glm::length(b.angularVelocity()), 0, 1e-6f);
    // The arm (1, 0, 0) crossed with the force (0, 10, 0) is 10 N m about +z. With an inertia of
    // 10 * (1 + 0.25) / 12 = 1.04 that is about 0.19 rad/s after a step, far over the bound.
    b.addForceAtPosition({0, 10, 0}, b.position() + Vec3(1, 0, 0));
    w.h.steps(1);
    EXPECT_GT(b.angularVelocity().z, 0.01f);  // lifting the right side turns it about +z
}

TEST(RigidBody, FrozenRotationHoldsAboutTheBodysOwnAxes) {
    // Turned 90 degrees about y: its own z lies along the world's x.
    World w(R"({"name": "Box", "position": [0, 5, 0], "rotation": [0, 90, 0], "components": [
        {"type": "RigidBody", "mass": 10, "useGravity": false, "angularDrag": 0, "constraints": 64}, {"type": "BoxCollider"}]})");
    RigidBody& b = w.body("Box");
    // Taken before anything turns, while the body still stands as the scene placed it. A freeze
    // about the world's z would leave this axis free and fail the next checks.
    const Vec3 ownZ = w.obj("Box").transform().forward(), ownX = w.obj("Box").transform().right();
    // With an arm of one metre up, the force -10 * cross(ownZ, up) gives a torque of -10 N m about
    // ownZ and none about the other axes. The freeze has to cancel all of it.
    b.addForceAtPosition(glm::cross(ownZ, Vec3(0, 1, 0)) * -10.0f, b.position() + Vec3(0, 1, 0));  // torque about own z
    w.h.steps(10);
    EXPECT_NEAR(glm::dot(b.angularVelocity(), ownZ), 0, 1e-5f);
    EXPECT_NEAR(glm::dot(w.obj("Box").transform().up(), Vec3(0, 1, 0)), 1, 1e-5f);
    // Setting the velocity directly goes round the forces, so the freeze must act on the velocity
    // too: the 3 about z is to vanish and the 2 about x to stay.
    b.setAngularVelocity(ownZ * 3.0f + ownX * 2.0f);  // spun by hand about both
    w.h.steps(1);
    // The axes are read again because the turn about x has tilted the body's z by about 2 * 0.02 =
    // 0.04 rad; the freeze holds about the axis as it now stands.
    EXPECT_NEAR(glm::dot(b.angularVelocity(), w.obj("Box").transform().forward()), 0, 1e-4f);
    EXPECT_GT(glm::dot(b.angularVelocity(), w.obj("Box").transform().right()), 1.5f);
}

TEST(RigidBody, FrozenPositionHoldsAlongWorldAxes) {
    World w(R"({"name": "Box", "position": [0, 5, 0], "components": [
        {"type": "RigidBody", "constraints": 4}, {"type": "BoxCollider"}]})");
    // Gravity is on as well, so the frozen axis must withstand both a velocity given by code and a
    // steady force.
    w.body("Box").setVelocity({1, -3, 0});
    w.h.steps(20);
    EXPECT_EQ(w.obj("Box").transform().position().y, 5);  // no fall, no drop
    // 1 m/s for 20 steps of 0.02 s is 0.4 m: the axes not frozen move on as before.
    EXPECT_GT(w.obj("Box").transform().position().x, 0.3f);
}

TEST(RigidBody, MoveRotationTurnsAtOnceAndKeepsTheVelocity) {
    World w(kFloatingBox);
    RigidBody& b = w.body("Box");
    b.setVelocity({0, 0, 4});
    w.h.steps(1);
    const Quat q = fromEuler(0, 0, 30);
    b.moveRotation(q);
    // The absolute value is taken because q and -q are the same rotation. No step has run yet, so
    // the body and its transform must both have turned within the call.
    EXPECT_NEAR(std::fabs(glm::dot(b.rotation(), q)), 1, 1e-6f);
    EXPECT_NEAR(std::fabs(glm::dot(w.obj("Box").transform().rotation(), q)), 1, 1e-6f);
    const Vec3 at = w.obj("Box").transform().position();
    w.h.steps(1);
    // A transform moved by code and one written by moveRotation must be told apart in the next
    // step: the body goes on at 4 m/s, 4 * 0.02 = 0.08 m further.
    EXPECT_NEAR(b.velocity().z, 4, 1e-4f);
    EXPECT_NEAR(w.obj("Box").transform().position().z, at.z + 0.08f, 1e-4f);  // not seen as a teleport
    EXPECT_NEAR(std::fabs(glm::dot(b.rotation(), q)), 1, 1e-5f);
}

TEST(RigidBody, CentreOfMassMovesWithoutMovingTheObject) {
    World w(kFloatingBox);
    RigidBody& b = w.body("Box");
    w.h.steps(1);
    b.setCenterOfMass({0, -1, 0});
    w.h.steps(1);
    // The centre of mass is an offset within the body. Changing it must shift neither the object
    // nor, with no force acting, set it moving.
    EXPECT_EQ(w.obj("Box").transform().position(), Vec3(0, 5, 0));
    // The push goes through the new centre at (0, 4, 0), so its arm is zero. About the old centre
    // the same push would be a torque of 10 N m about x.
    b.addForceAtPosition({0, 0, 10}, w.obj("Box").transform().position() + Vec3(0, -1, 0));  // right at the new centre
    w.h.steps(1);
    EXPECT_NEAR(glm::length(b.angularVelocity()), 0, 1e-5f);
}

TEST(RigidBody, DragSlowsByOneOverOnePlusDragTimesTheStep) {
    World w(R"({"name": "Box", "position": [0, 5, 0], "components": [
        {"type": "RigidBody", "useGravity": false, "drag": 10, "angularDrag": 5}, {"type": "BoxCollider"}]})");
    RigidBody& b = w.body("Box");
    b.setVelocity({10, 0, 0});
    b.setAngularVelocity({0, 2, 0});
    w.h.steps(1);
    // 1 + 10 * 0.02 = 1.2, so 10 becomes 8.333; the spin has 1 + 5 * 0.02 = 1.1. The tolerance is
    // tight enough to tell this from 10 * (1 - 0.2) = 8 or an exponential decay, 8.187.
    EXPECT_NEAR(b.velocity().x, 10 / 1.2f, 1e-4f);
    EXPECT_NEAR(b.angularVelocity().y, 2 / 1.1f, 1e-4f);
}

// What is done to a body's ancestors reaches it: moved, it is moved along; switched off, it
// leaves the world; switched on again, it comes back where its object now is.
TEST(RigidBody, ABodyFollowsWhatIsDoneToItsAncestors) {
    // Within this test the name hides the helper scene(). World still wraps the text with the
    // helper.
    const char* scene = R"({"name": "Dock", "children": [{"name": "Boat", "position": [0, 2, 0],
        "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider"}]}]})";
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        // Bodies in the physics after the change, not components in the scene: a boat switched off
        // counts 0.
        std::size_t bodies;
        Vec3 at;
    } cases[] = {
        {"ancestor moved", [](World& w) { w.obj("Dock").transform().setPosition({5, 0, 0}); }, 1, {5, 2, 0}},
        {"ancestor switched off", [](World& w) { w.obj("Dock").setActive(false); }, 0, {0, 2, 0}},
        {"ancestor switched off, moved and on again",
         [](World& w) {
             w.obj("Dock").setActive(false);
             // The step in between lets the physics drop the body, so switching on has to bring it
             // back from the transform: the dock's (0, 0, 7) and the boat's own (0, 2, 0) make (0,
             // 2, 7).
             w.h.steps(1);
             w.obj("Dock").transform().setPosition({0, 0, 7});
             w.obj("Dock").setActive(true);
         },
         1, {0, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = afterChange(scene, c.change);
        World& w = *changed;
        EXPECT_EQ(w.h.physics().bodyCount(), c.bodies);
        // Read in the switched-off case too: a body out of the world still answers with its last
        // place.
        const Vec3 p = w.body("Boat").position();
        EXPECT_NEAR(glm::distance(p, c.at), 0, 1e-3f) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(Colliders, SwitchingTheGroundOffLetsABodyFallWithinTheNextStep) {
    World w(std::string(kFlatGround) + R"(, {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})");
    // Time to settle. The crate is 1 m high, so resting on ground at height 0 puts its centre at
    // 0.5.
    w.h.steps(20);
    EXPECT_NEAR(w.obj("Crate").transform().position().y, 0.5f, 0.02f);
    // The crate itself is not touched. A body at rest must notice that what carried it is gone,
    // without being pushed or moved by code.
    w.obj("Ground").getComponent<Collider>()->setEnabled(false);
    w.h.steps(1);
    // One step of gravity is about 9.8 * 0.02 = 0.196 m/s. Had the change come a step late, the
    // speed would still be near 0.
    EXPECT_LT(w.body("Crate").velocity().y, -0.15f);  // in free fall from the first step on
    w.h.steps(25);
    EXPECT_LT(w.obj("Crate").transform().position().y, -0.5f);
}

TEST(Colliders, StaticCollidersMovedByCodeAreMetWhereTheyNowAre) {
    World w(R"({"name": "Car", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 4]}]})");
    RaycastHit hit;
    w.h.steps(1);
    // ASSERT and not EXPECT, so that the test ends on a miss and does not go on to read a hit that
    // was not filled in.
    ASSERT_TRUE(raycast(*w.h, {0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    w.obj("Car").transform().setPosition({10, 0, 0});  // a police car driven by its agent
    w.h.steps(1);
    // Both places are tried: the collider has to leave the old one as well as appear at the new
    // one.
    EXPECT_FALSE(raycast(*w.h, {0, 10, 0}, {0, -1, 0}, 20, hit));
    ASSERT_TRUE(raycast(*w.h, {10, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object, &w.obj("Car"));
}

TEST(Colliders, FieldsChangedByCodeReshapeTheCollider) {
    World w(R"({"name": "Block", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
               {"name": "Cart", "position": [5, 0, 0], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 1}]})");
    RaycastHit hit;
    w.h.steps(1);
    ASSERT_TRUE(raycast(*w.h, {0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    // The block has no body and the cart has one, so the reshaping is checked for both kinds. The
    // tops follow from the centres at height 0: 6 / 2 = 3 for the box and the radius, 2, for the
    // sphere.
    w.obj("Block").getComponent<BoxCollider>()->setSize({2, 6, 2});
    w.obj("Cart").getComponent<SphereCollider>()->setRadius(2);
    w.h.steps(1);
    ASSERT_TRUE(raycast(*w.h, {0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-4f);
    ASSERT_TRUE(raycast(*w.h, {5, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-3f);
}

TEST(Colliders, ChildCollidersJoinTheirBodyDownToTheNextChildBody) {
    World w(R"({"name": "Truck", "position": [0, 5, 0], "components": [{"type": "RigidBody", "useGravity": false}],
        "children": [
          {"name": "Cab", "position": [0, 0, 2], "components": [{"type": "BoxCollider"}]},
          {"name": "Trailer", "position": [0, 0, -3], "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider"}],
           "children": [{"name": "Load", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}]}]}]})");
    w.h.steps(1);
    // Truck and Trailer. Cab and Load have colliders but no body of their own, so they add none.
    EXPECT_EQ(w.h.physics().bodyCount(), 2u);
    // The ray, the object owning the body and the collider met. Load stands on the trailer and is
    // met first from above, so the trailer's own box is reached from behind, at height 5, below
    // Load's underside at 5.5.
    struct Case { Vec3 from; const char* object; const char* collider; } cases[] = {
        {{0, 10, 2}, "Truck", "Cab"}, {{0, 10, -3}, "Trailer", "Load"}, {{0, 5, -10}, "Trailer", "Trailer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collider);
        RaycastHit hit;
        const Vec3 dir = c.from.z < -5 ? Vec3(0, 0, 1) : Vec3(0, -1, 0);
        ASSERT_TRUE(raycast(*w.h, c.from, dir, 20, hit));
        // hit.object is the object that carries the body, hit.collider the part that was met. For
        // Load these differ: the nearest body above it is Trailer, not Truck.
        EXPECT_EQ(hit.object->name(), c.object);
        EXPECT_EQ(hit.collider->gameObject().name(), c.collider);
    }
}

// Both the collider's own object and an ancestor of it changing parents.
TEST(Colliders, CollidersThatChangeParentsJoinOrLeaveABody) {
    World w(R"({"name": "Truck", "position": [0, 5, 0], "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider"}]},
               {"name": "Crate", "position": [4, 5, 0], "components": [{"type": "BoxCollider"}]},
               {"name": "Pallet", "position": [-4, 5, 0], "children": [{"name": "Sack", "components": [{"type": "BoxCollider"}]}]})");
    // Names the owner of what lies under x: the body's object for a collider that is part of a
    // body, otherwise the collider's own. The change from "Crate" to "Truck" is thus what shows
    // the joining.
    auto hitObject = [&](float x) {
        RaycastHit hit;
        return raycast(*w.h, {x, 10, 0}, {0, -1, 0}, 20, hit) ? hit.object->name() : std::string("nothing");
    };
    w.h.steps(2);
    EXPECT_EQ(hitObject(4), "Crate");
    EXPECT_EQ(hitObject(-4), "Sack");
    w.obj("Crate").transform().setParent(&w.obj("Truck"));
    // Sack's own parent stays Pallet. It changes body because of a move one level above it, while
    // Crate is moved itself.
    w.obj("Pallet").transform().setParent(&w.obj("Truck"));
    w.h.steps(1);
    EXPECT_EQ(hitObject(4), "Truck");
    EXPECT_EQ(hitObject(-4), "Truck");
    // Just the pallet is let go: Sack must be a collider without a body again and Crate must stay
    // with the truck.
    w.obj("Pallet").transform().setParent(nullptr);
    w.h.steps(1);
    EXPECT_EQ(hitObject(4), "Truck");
    EXPECT_EQ(hitObject(-4), "Sack");
}

// Changes reach the physics through the calls that make them, on the collider's object or on
// any ancestor of it, and nothing is looked for that was not told.
TEST(Colliders, ChangesToACollidersObjectOrItsAncestorsReachThePhysics) {
    // Tops before any change: Shelf 1 + 1 = 2, Bin 1 + 0.5 = 1.5 and Zone 3 + 0.5 = 3.5. Rack has
    // no body, Cart has one, so changes are tried on both kinds.
    const std::string scene = R"({"name": "Rack", "children": [{"name": "Shelf", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]},
        {"name": "Cart", "position": [20, 0, 0], "components": [{"type": "RigidBody", "isKinematic": true}],
         "children": [{"name": "Bin", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}]},
                      {"name": "Zone", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]}]})";
    // Where the tops come from: doubling Rack's height scale puts Shelf's centre at 2 and makes it
    // 4 high, so 2 + 2 = 4. Moving its centre up by 1 gives 3. With Bin a volume as well, a ray
    // that meets volumes still stops at Zone, which is higher.
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        float x;          // where the ray comes down
        bool triggers;    // whether it meets trigger volumes
        const char* hit;  // the collider it meets first, or "nothing"
        float top;        // the height it meets it at
    } cases[] = {
        {"ancestor moved", [](World& w) { w.obj("Rack").transform().setPosition({10, 0, 0}); }, 10, false, "Shelf", 2},
        {"ancestor moved, old place", [](World& w) { w.obj("Rack").transform().setPosition({10, 0, 0}); }, 0, false, "nothing", 0},
        {"ancestor scaled", [](World& w) { w.obj("Rack").transform().setLocalScale({1, 2, 1}); }, 0, false, "Shelf", 4},
        {"ancestor switched off", [](World& w) { w.obj("Rack").setActive(false); }, 0, false, "nothing", 0},
        {"ancestor switched off and on", [](World& w) { w.obj("Rack").setActive(false); w.h.steps(1); w.obj("Rack").setActive(true); }, 0, false, "Shelf", 2},
        {"shape set", [](World& w) { w.obj("Shelf").getComponent<BoxCollider>()->setCenter({0, 1, 0}); }, 0, false, "Shelf", 3},
        {"part of a body turned into a volume", [](World& w) { w.obj("Bin").getComponent<Collider>()->setTrigger(true); }, 20, false, "nothing", 0},
        {"part of a body turned into a volume, met as one", [](World& w) { w.obj("Bin").getComponent<Collider>()->setTrigger(true); }, 20, true, "Zone", 3.5f},
        {"volume on a body that moved", [](World& w) { w.obj("Cart").transform().setPosition({30, 0, 0}); }, 30, true, "Zone", 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so no change carries over into the next.
        auto changed = afterChange(scene, c.change);
        World& w = *changed;
        RaycastHit hit;
        const bool any = raycast(*w.h, {c.x, 10, 0}, {0, -1, 0}, 20, hit, c.triggers);
        EXPECT_EQ(any ? hit.collider->gameObject().name() : std::string("nothing"), c.hit);
        // The height means something only where a collider was met; the 0 in the "nothing" cases
        // is not read.
        if (any) {
            EXPECT_NEAR(hit.point.y, c.top, 1e-3f);
        }
    }
}

TEST(Colliders, DestroyedObjectsLeaveThePhysicsAndOthersCarryOn) {
    World w(std::string(kFlatGround) + "," + bikeObject({}) +
            R"(, {"name": "Crate", "position": [3, 0.5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}],
                 "children": [{"name": "Lid", "position": [0, 0.6, 0], "components": [{"type": "BoxCollider", "size": [1, 0.2, 1]}]}]},
               {"name": "Post", "position": [-3, 1, 0], "components": [{"type": "BoxCollider"}]})");
    w.h.steps(20);
    // Bike and Crate. Lid is part of the crate's body, and Post and the ground have no body.
    ASSERT_EQ(w.h.physics().bodyCount(), 2u);
    w.h->destroy(w.obj("Crate").transform().find("Lid"));  // a part of a body
    w.h->destroy(&w.obj("Post"));
    // The bike itself stays and is stepped on with a wheel less, so the physics must not go on
    // using the destroyed one.
    w.h->destroy(w.obj("Bike").transform().find("Rear"));  // a wheel
    w.h.steps(5);
    RaycastHit hit;
    EXPECT_FALSE(raycast(*w.h, {-3, 5, 0}, {0, -1, 0}, 3.5f, hit));
    ASSERT_TRUE(raycast(*w.h, {3, 5, 0}, {0, -1, 0}, 10, hit));
    // The lid reached from 1.0 to 1.2, so 1 is the crate's own top. A part left behind would be
    // met at 1.2.
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);  // the crate without its lid
    w.h->destroy(&w.obj("Crate"));
    w.h.steps(5);
    EXPECT_EQ(w.h.physics().bodyCount(), 1u);
    // Loads into the same engine, which must drop the bike and the ground first. The one body
    // counted below is the new box, and no static collider may remain.
    w.h.loadSceneText(scene(kFloatingBox));  // and a new scene starts clean
    w.h.steps(5);
    EXPECT_EQ(w.h.physics().bodyCount(), 1u);
    EXPECT_EQ(w.h.physics().staticColliderCount(), 0u);
}

TEST(Raycast, FindsTheNearestSolidColliderAndSkipsVolumesUnlessAsked) {
    World w(std::string(kFlatGround) + "," + kFloatingBox +
            R"(, {"name": "Fog", "position": [0, 8, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]}]},
               {"name": "Ramp", "position": [10, 0, 0], "scale": [4, 2, 6], "components": [{"type": "MeshCollider", "mesh": "ramp"}]})");
    w.h.steps(1);
    RaycastHit hit;
    // The direction is 2 long on purpose: the distance must come out in metres, 14.75, and not in
    // lengths of the direction given, 7.375. The ray also passes through Fog, which lies above the
    // box and is skipped.
    ASSERT_TRUE(raycast(*w.h, {0, 20, 0}, {0, -2, 0}, 100, hit));
    EXPECT_EQ(hit.object->name(), "Box");
    EXPECT_NEAR(hit.distance, 20 - 5.25f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    ASSERT_TRUE(raycast(*w.h, {0, 20, 0}, {0, -1, 0}, 100, hit, true));
    EXPECT_EQ(hit.object->name(), "Fog");
    ASSERT_TRUE(raycast(*w.h, {10, 20, 0}, {0, -1, 0}, 100, hit));  // the ramp's middle: half its height
    EXPECT_EQ(hit.object->name(), "Ramp");
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
    // A rise of 2 over a length of 6 gives a normal of about (0, 0.95, -0.32). A normal that left
    // out the scale, as for a rise of 1 over 1, would have y = 0.71 and fail.
    EXPECT_GT(hit.normal.y, 0.9f);
    EXPECT_LT(hit.normal.z, -0.1f);  // the slope faces back, down the ramp
    EXPECT_FALSE(raycast(*w.h, {0, 20, 0}, {0, 1, 0}, 100, hit));
    // It ends at height 10, above both Fog's top at 8.5 and the box's at 5.25.
    EXPECT_FALSE(raycast(*w.h, {0, 20, 0}, {0, -1, 0}, 10, hit));  // too short
}

TEST(Physics, TheSameSceneAndInputsGiveTheSameRun) {
    // Builds an engine of its own in each call, so the second run can inherit nothing from the
    // first.
    auto run = [] {
        PhysicsEngine h;
        h.loadSceneText(scene(std::string(kFlatGround) + "," + bikeObject({}) +
                              R"(, {"name": "Crate", "position": [0.5, 3, 3], "rotation": [10, 20, 30], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})"));
        auto& rider = h->findByName("Bike")->addComponent<Rider>();
        std::vector<float> trace;
        for (int s = 0; s < 400; ++s) {
            // Full drive for 200 steps, then the opposite, with the steering changing sides every
            // 50. The inputs depend on the step number alone, so they are the same in both runs.
            rider.accel = s < 200 ? 1.0f : -1.0f;
            rider.steer = s % 100 < 50 ? 0.5f : -0.5f;
            h.steps(1);
            for (const char* n : {"Bike", "Crate"}) {
                const Vec3 p = h->findByName(n)->transform().position();
                trace.insert(trace.end(), {p.x, p.y, p.z});
            }
            // Seven floats a step, 2800 in all: two positions and the rear wheel's speed.
            trace.push_back(rider.rear->rpm());
        }
        return trace;
    };
    const auto a = run(), b = run();
    // Must hold before the comparison below, which reads a.size() floats from both.
    ASSERT_EQ(a.size(), b.size());
    // Compared byte by byte, without a tolerance. The smallest rounding difference at any step
    // fails, and even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// A ball swept past a thin post meets it where a ray beside the post does not; triggers and the
// body passed by are let through, and the distance is how far the ball's centre got.
TEST(Queries, ABallSweptPastAThinPostMeetsItWhereARayMissesIt) {
    World w(R"({"name": "Post", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "size": [0.3, 6, 0.3]}]},
               {"name": "Zone", "position": [0, 1, -3], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 1]}]},
               {"name": "Bike", "position": [0.3, 1, 3], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.5}]})");
    w.h.steps(1);
    RaycastHit hit;
    const Vec3 from{0.3f, 1, 6}, back{0, 0, -1};
    // Starts at z = 1, already past the bike, as this call names no object to leave out. At x =
    // 0.3 it passes 0.15 m beside the post, whose side is at 0.15, and goes on through Zone.
    EXPECT_FALSE(raycast(*w.h, {0.3f, 1, 1}, back, 10, hit));
    ASSERT_TRUE(sphereCast(*w.h, from, 0.25f, back, 12, hit, &w.obj("Bike")));
    EXPECT_EQ(hit.object, &w.obj("Post"));
    // The ball's centre runs 0.15 m to the side of the post's near edge, so they touch when it is
    // sqrt(0.25 * 0.25 - 0.15 * 0.15) = 0.2 m short of the face at z = 0.15: 6 - 0.15 - 0.2 =
    // 5.65.
    EXPECT_NEAR(hit.distance, 6 - 0.15f - std::sqrt(0.25f * 0.25f - 0.15f * 0.15f), 0.02f);
    // At x = 1 the ball reaches in to 0.75, well clear of the post. The bike still has to be left
    // out: its centre is 0.7 m from the ball's path, less than the two radii, 0.75.
    EXPECT_FALSE(sphereCast(*w.h, {1, 1, 6}, 0.25f, back, 12, hit, &w.obj("Bike")));  // clear of the post
    ASSERT_TRUE(sphereCast(*w.h, from, 0.25f, back, 12, hit));
    // The same sweep with nothing left out stops at the bike, which stands at z = 3 in front of
    // the post.
    EXPECT_EQ(hit.object, &w.obj("Bike"));
}
