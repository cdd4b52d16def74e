// Contact-begin and trigger-enter reports: once per pair of bodies, with the right objects.
#include <gtest/gtest.h>

#include "physics_fixtures.h"

using namespace bc;
using namespace bc::test;

namespace {

using Names = std::vector<std::string>;

// A body of five box colliders, one on its own object and one on each of four children.
const char* kFiveBoxes = R"({"name": "Train", "position": [-6, 1, 0], "components": [
    {"type": "RigidBody", "mass": 10, "useGravity": false},
    {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}],
  "children": [
    {"name": "CarA", "position": [0.6, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "CarB", "position": [1.2, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "CarC", "position": [-0.6, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "CarD", "position": [-1.2, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.25}]}]})";

// A trigger box one metre thick along x, from -0.5 to 0.5. That is wider than the 0.1 m gaps
// between the train's colliders, so while the train passes, some collider is always inside and the
// overlap never breaks off halfway.
const char* kGate = R"({"name": "Gate", "tag": "Target", "position": [0, 1, 0],
    "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 3, 3]}]})";

// Loads the given objects and looks them up by name. The name must exist in the scene, as obj()
// dereferences the result unchecked. Attach recorders before stepping, because a recorder only
// holds what its object is told after it was added.
struct World {
    PhysicsEngine h;
    explicit World(const std::string& objects) { h.loadSceneText(scene(objects)); }
    GameObject& obj(const char* name) { return *h->findByName(name); }
    Recorder& rec(const char* name) { return obj(name).addComponent<Recorder>(); }
    RigidBody& body(const char* name) { return *obj(name).getComponent<RigidBody>(); }
};

}  // namespace

// The train's colliders reach 1.45 m to either side of its root, so they enter the gate one after
// another and the last leaves once the root is past x = 1.95. Five colliders cross, yet each side
// may hear of it only once.
TEST(Triggers, AFiveColliderBodyPassingAVolumeIsReportedOnceToEachSide) {
    World r(std::string(kFiveBoxes) + "," + kGate);
    Recorder& train = r.rec("Train");
    Recorder& gate = r.rec("Gate");
    Recorder& car = r.rec("CarA");
    r.body("Train").setVelocity({6, 0, 0});
    r.h.steps(100);  // 12 m: in and out again
    ASSERT_GT(r.obj("Train").transform().position().x, 4.0f);
    EXPECT_EQ(train.triggers, Names{"Gate"});
    EXPECT_EQ(gate.triggers, Names{"Train"});
    EXPECT_TRUE(car.triggers.empty());  // the body's object hears it, not each collider's
    // Drives the train back from about x = 6 to where it began. The recorders are not cleared, so
    // the first entry stays in the list.
    r.body("Train").setVelocity({-6, 0, 0});
    r.h.steps(100);
    EXPECT_EQ(train.triggers, (Names{"Gate", "Gate"}));  // a second passage, a second report
    EXPECT_TRUE(train.contacts.empty());
}

// The train has no gravity and no speed, so it stays inside the gate throughout. Each new report
// must therefore come from the gate being switched on, not from movement.
TEST(Triggers, AVolumeSwitchedOnAroundABodyReportsOnceAndADisabledOneNever) {
    World r(std::string(kFiveBoxes) + "," + kGate);
    Recorder& train = r.rec("Train");
    Collider* gate = r.obj("Gate").getComponent<Collider>();
    gate->setEnabled(false);
    r.obj("Train").transform().setPosition({0, 1, 0});  // parked inside
    r.h.steps(10);
    EXPECT_TRUE(train.triggers.empty());
    gate->setEnabled(true);
    r.h.steps(10);
    EXPECT_EQ(train.triggers, Names{"Gate"});
    r.obj("Gate").setActive(false);
    // Stepping with the gate inactive ends the overlap, so its return counts as a new entry.
    r.h.steps(2);
    r.obj("Gate").setActive(true);
    r.h.steps(2);
    EXPECT_EQ(train.triggers, (Names{"Gate", "Gate"}));
}

// All three objects overlap at the same spot and none has a rigid body. This covers trigger
// against trigger (Gate and Zone) and trigger against solid (Gate and Post).
TEST(Triggers, StaticVolumesDoNotReportEachOtherOrStaticColliders) {
    World r(std::string(kGate) + R"(, {"name": "Post", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Zone", "position": [0, 1, 0], "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2}]})");
    Recorder& gate = r.rec("Gate");
    Recorder& post = r.rec("Post");
    r.h.steps(10);
    EXPECT_TRUE(gate.triggers.empty());
    EXPECT_TRUE(post.triggers.empty());
    EXPECT_TRUE(post.contacts.empty());
}

TEST(Contacts, BeginNamesTheObjectCarryingTheOtherBodyElseTheCollidersOwn) {
    // A hits B, whose only collider sits on a child "Shell", then the static wall.
    World r(R"({"name": "A", "position": [-3, 1, 0], "components": [{"type": "RigidBody", "mass": 5, "useGravity": false}],
              "children": [{"name": "Bumper", "components": [{"type": "BoxCollider"}]}]},
             {"name": "B", "position": [0, 1, 0], "components": [{"type": "RigidBody", "mass": 5, "useGravity": false}],
              "children": [{"name": "Shell", "components": [{"type": "BoxCollider"}]}]},
             {"name": "Wall", "position": [4, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 5, 5]}]})");
    Recorder& a = r.rec("A");
    Recorder& b = r.rec("B");
    Recorder& wall = r.rec("Wall");
    Recorder& shell = r.rec("Shell");
    // A's box has 2 m to close, which takes 0.4 s. B then has 3 m to go to the wall and, with
    // equal masses, leaves with at least half of A's speed, so it arrives within another 1.2 s.
    // Leaving drag aside, the 2 s run covers both hits.
    r.body("A").setVelocity({5, 0, 0});
    r.h.steps(100);
    ASSERT_FALSE(b.contacts.empty());
    EXPECT_EQ(a.contacts.front(), "B");
    EXPECT_EQ(b.contacts.front(), "A");
    // The wall has no rigid body, so it is named by the collider's own object.
    EXPECT_TRUE(std::find(b.contacts.begin(), b.contacts.end(), "Wall") != b.contacts.end());
    EXPECT_TRUE(std::find(wall.contacts.begin(), wall.contacts.end(), "B") != wall.contacts.end());
    EXPECT_TRUE(shell.contacts.empty());
    for (const Names* n : {&a.contacts, &b.contacts})
        for (const auto& name : *n) EXPECT_NE(name, "Bumper");
}

// The ground's top is at y = 0, so the one-metre crate rests with its centre at 0.5. With no
// bounce it doesn't leave the ground and land again, and the rest of the 5 s would show up any
// report repeated while it lies there.
TEST(Contacts, ABodyComingToRestReportsItsLandingOnce) {
    World r(std::string(kFlatGround) + R"(, {"name": "Crate", "position": [0, 2, 0], "components": [
        {"type": "RigidBody", "mass": 20}, {"type": "BoxCollider", "bounciness": 0}]})");
    Recorder& crate = r.rec("Crate");
    Recorder& ground = r.rec("Ground");
    r.h.steps(250);
    EXPECT_NEAR(r.obj("Crate").transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(crate.contacts, Names{"Ground"});
    EXPECT_EQ(ground.contacts, Names{"Crate"});
}

TEST(Contacts, ReportsComeInTheOrderOfObjectIds) {
    // Two crates land on the ground in the same step; the lower id is told first.
    struct Log : Component {
        // Shared by all three logs, so the entries keep the order of the calls across objects. It
        // must be set before the first step, since the callback writes through it.
        std::vector<std::string>* out = nullptr;
        void onCollisionEnter(GameObject& other) override { out->push_back(gameObject().name() + ">" + other.name()); }
    };
    World r(std::string(kFlatGround) + R"(, {"name": "Second", "position": [3, 1, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]},
             {"name": "First", "position": [-3, 1, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})");
    std::vector<std::string> order;
    // Second comes before First in the scene, while the logs are added the other way round, so
    // neither the names nor the order of adding can produce the expected result.
    for (const char* n : {"Ground", "First", "Second"}) r.obj(n).addComponent<Log>().out = &order;
    r.h.steps(60);
    EXPECT_EQ(order, (std::vector<std::string>{"Ground>Second", "Second>Ground", "Ground>First", "First>Ground"}));
}
