/*
 * The tests build small scenes in an engine that runs without a display, move time forward by hand
 * and check what objects, components and routines saw. In them run takes a number of frames and an
 * optional frame length, while runFor takes seconds. Probe components record the engine's calls in
 * counters or in a vector that the test owns, and the test compares the record with the expected
 * order. The rotation tests need no engine and fix the conventions for angles and products that
 * the transform tests then build on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/geometry.h"
#include "platform/reflect.h"
#include "support/headless_engine.h"

using namespace bc;

namespace {

// A null order means that calls are only counted. Several counters may each get a vector of their
// own, which shows who was told what. The activation call is recorded only in the vector and has
// no count.
struct Counter : Component {
    int awakes = 0, starts = 0, updates = 0, fixed = 0;
    std::vector<std::string>* order = nullptr;
    void awake() override { ++awakes; if (order) order->push_back("awake"); }
    void start() override { ++starts; if (order) order->push_back("start"); }
    void update() override { ++updates; if (order) order->push_back("update"); }
    void fixedUpdate() override { ++fixed; if (order) order->push_back("fixed"); }
    void onActivated() override { if (order) order->push_back("activated"); }
};

// The value of step tells how far a routine got: 0 is not begun, 1 is waiting, 2 is past the wait.
struct Sequencer : Component {
    int step = 0;
    // Waits in game time, which the time scale stretches or stops.
    Routine scaled(float s) {
        step = 1;
        co_await WaitSeconds{s};
        step = 2;
    }
    // The same routine on the real clock, so that a test can run both side by side.
    Routine real(float s) {
        step = 1;
        co_await WaitRealSeconds{s};
        step = 2;
    }
};

// Compares each component by itself, so that a failure shows which axis is off.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST(Rotation, EulerTurnsAboutZThenXThenY) {
    // Right turned about z by 90 points up; turning about y afterwards leaves it up. The other
    // order would give (0, 0, -1).
    expectNear(fromEuler(0, 90, 90) * kRight, {0, 1, 0});
    // Forward turned about x by 90 points down; then about y by 90 it still points down.
    expectNear(fromEuler(90, 90, 0) * kForward, {0, -1, 0});
    expectNear(fromEuler(0, 90, 0) * kForward, {1, 0, 0});  // positive yaw turns right
}

// A rotation can be written as more than one triple of angles, so most cases compare the rotations
// and not the numbers.
TEST(Rotation, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {350, 200, 100}, {0, 0, 270}, {45, 135, 315}, {300, 10, 180}};
    for (Vec3 e : cases) {
        const Quat q = fromEuler(e);
        const Vec3 back = toEuler(q);
        const Quat q2 = fromEuler(back);
        // A quaternion and its negative are the same turn, hence the absolute value: a dot product
        // of 1 or -1 both mean equal.
        EXPECT_NEAR(std::fabs(glm::dot(q, q2)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        // Angles come back in the half-open range from 0 up to 360, so a full turn must be given
        // as 0.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // For this triple the angles themselves must also survive.
    expectNear(toEuler(fromEuler(10, 20, 30)), {10, 20, 30});
}

// The two orders differ here: b first turns forward down to (0, -1, 0), which a leaves alone,
// while a first would turn it right to (1, 0, 0), which b leaves alone.
TEST(Rotation, ProductTurnsByTheRightFactorFirst) {
    const Quat a = angleAxis(90, kUp), b = angleAxis(90, kRight);
    expectNear((a * b) * kForward, a * (b * kForward));
}

TEST(Transform, ParentChildPosesAndLookAt) {
    test::HeadlessEngine h;
    GameObject& parent = h->createObject("parent");
    GameObject& child = h->createObject("child", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setRotation(fromEuler(0, 90, 0));
    child.transform().setLocalPosition({0, 0, 2});
    // The parent's quarter turn carries the local offset (0, 0, 2) to (2, 0, 0), and the parent's
    // position adds 10 on x.
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});

    // The target is a world point straight along z from (12, 0, 0), so the result must not depend
    // on the parent's turn.
    child.transform().lookAt({12, 0, 10});
    expectNear(child.transform().forward(), {0, 0, 1});
    expectNear(child.transform().up(), {0, 1, 0});

    GameObject& orbiter = h->createObject("orbiter");
    orbiter.transform().setPosition({1, 0, 0});
    // Orbiting moves the object and turns it by the same angle: yaw takes +x to -z, and its
    // forward from +z to +x.
    orbiter.transform().rotateAround({0, 0, 0}, kUp, 90);
    expectNear(orbiter.transform().position(), {0, 0, -1});
    expectNear(orbiter.transform().forward(), {1, 0, 0});
}

TEST(Sequences, FirstStepRunsInsideTheStartingCall) {
    test::HeadlessEngine h;
    auto& s = h->createObject("s").addComponent<Sequencer>();
    // No frame is run after this, so step can be 1 only if the body ran up to its first wait
    // inside the call.
    s.startRoutine(s.scaled(1));
    EXPECT_EQ(s.step, 1);
}

TEST(Sequences, ScaledWaitStretchesWithTheTimeScaleAndStopsAtZero) {
    test::HeadlessEngine h;
    auto& s = h->createObject("s").addComponent<Sequencer>();
    h->setTimeScale(0.5f);
    s.startRoutine(s.scaled(1));
    // At half speed 1.9 s is 0.95 s of game time, short of the wait; the next 0.15 s brings it to
    // 1.025 s.
    h.runFor(1.9f);
    EXPECT_EQ(s.step, 1);
    h.runFor(0.15f);
    EXPECT_EQ(s.step, 2);

    auto& frozen = h->createObject("frozen").addComponent<Sequencer>();
    auto& real = h->createObject("real").addComponent<Sequencer>();
    h->setTimeScale(0);
    frozen.startRoutine(frozen.scaled(1));
    real.startRoutine(real.real(1));
    // Frames still run at scale 0: five real seconds pass for one routine and no game time for the
    // other.
    h.runFor(5);
    EXPECT_EQ(frozen.step, 1);
    EXPECT_EQ(real.step, 2);
}

TEST(Sequences, RealWaitsIgnoreTheTimeScaleAndCountAHitchInFull) {
    struct Case {
        const char* name;
        float scale;
        int frames;
        float dt;
        bool realDone, scaledDone;  // after a wait of 1 s of each kind
    };
    // At scale 1, 59 frames are 0.983 s and 61 are 1.017 s, just either side of the wait. Slowed,
    // 61 frames give 0.508 s of game time; sped up, 59 give 3.93 s. Four frames of 0.3 s make 1.2
    // s on both clocks.
    const Case cases[] = {
        {"normal speed", 1, 59, 1.0f / 60, false, false},
        {"frozen, short of a second", 0, 59, 1.0f / 60, false, false},
        {"frozen, past a second", 0, 61, 1.0f / 60, true, false},
        {"slowed", 0.5f, 61, 1.0f / 60, true, false},
        {"sped up", 4, 59, 1.0f / 60, false, true},
        {"one 2 s hitch", 1, 1, 2.0f, true, false},  // game time takes a third of a second of it
        {"a hitch while frozen", 0, 1, 2.0f, true, false},
        {"long frames under the cut", 1, 4, 0.3f, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::HeadlessEngine h;
        auto& real = h->createObject("real").addComponent<Sequencer>();
        auto& scaled = h->createObject("scaled").addComponent<Sequencer>();
        h->setTimeScale(k.scale);
        real.startRoutine(real.real(1));
        scaled.startRoutine(scaled.scaled(1));
        h.run(k.frames, k.dt);
        EXPECT_EQ(real.step == 2, k.realDone);
        EXPECT_EQ(scaled.step == 2, k.scaledDone);
        // The real clock must add up whole frames, 2 s for the hitch as well, although game time
        // is cut.
        EXPECT_NEAR(h->time().realtimeSinceStartup, k.frames * k.dt, 1e-4);
    }
}

TEST(Sequences, EndWithTheirObject) {
    test::HeadlessEngine h;
    GameObject& o = h->createObject("s");
    auto& s = o.addComponent<Sequencer>();
    s.startRoutine(s.scaled(1));
    h->destroy(&o);
    // Destruction takes effect at the end of a frame, so one must pass before the object counts as
    // gone.
    h.run(1);
    EXPECT_FALSE(o.alive());
    // Twice the length of the wait, so a routine that was still kept would have reached step 2.
    h.runFor(2);
    EXPECT_EQ(s.step, 1);
}

TEST(Lifecycle, AwakeStartThenPhysicsStepsThenFrameCalls) {
    test::HeadlessEngine h;
    std::vector<std::string> order;
    GameObject& o = h->createObject("c");
    // Switched off first, so that the vector is in place before the component gets its first call.
    o.setActive(false);
    auto& c = o.addComponent<Counter>();
    c.order = &order;
    EXPECT_EQ(c.awakes, 0);  // waits for the object to become active
    o.setActive(true);
    EXPECT_EQ(c.awakes, 1);
    // One frame as long as one physics step, so that exactly one fixed call falls in it.
    h.run(1, 0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"awake", "activated", "start", "fixed", "update"}));
}

TEST(Lifecycle, ComingOnAgainIsToldAtOnceToWhatCameOnWithTheParent) {
    test::HeadlessEngine h;
    std::vector<std::string> parentSaw, childSaw, offSaw;
    GameObject& parent = h->createObject("parent");
    GameObject& child = h->createObject("child");
    GameObject& off = h->createObject("off");
    child.transform().setParent(&parent);
    off.transform().setParent(&parent);
    off.setActive(false);
    parent.addComponent<Counter>().order = &parentSaw;
    child.addComponent<Counter>().order = &childSaw;
    off.addComponent<Counter>().order = &offSaw;
    h.run(1, 0.02f);
    // Drops what the first activation and frame recorded, leaving only what the switch off and on
    // causes.
    parentSaw.clear();
    childSaw.clear();
    parent.setActive(false);
    parent.setActive(true);
    // Inside the call, before any frame; not to a child that stays off.
    EXPECT_EQ(parentSaw, std::vector<std::string>{"activated"});
    EXPECT_EQ(childSaw, std::vector<std::string>{"activated"});
    // This record was never cleared, so it also shows that a component on an inactive object was
    // not even woken.
    EXPECT_TRUE(offSaw.empty());
}

TEST(Lifecycle, DestructionHappensAtTheEndOfTheFrameAndTwiceIsHarmless) {
    // What the lookups give for the victim and its child: alive, by id, by name.
    using Seen = std::vector<bool>;
    struct Destroyer : Component {
        GameObject* victim = nullptr;
        Seen sawAfterDestroy;
        // Acts once: the pointer is cleared at the end, so the later frame returns at the guard.
        // The lookups are made after both destroy calls but inside the same frame.
        void update() override {
            if (!victim) return;
            GameObject* child = engine().findByName("child");
            const ObjectId id = victim->id(), childId = child->id();
            engine().destroy(victim);
            engine().destroy(victim);
            sawAfterDestroy = {victim->alive(), engine().find(id) == victim, engine().findByName("victim") == victim,
                               child->alive(), engine().find(childId) == child, engine().findByName("child") == child};
            victim = nullptr;
        }
    };
    test::HeadlessEngine h;
    GameObject& victim = h->createObject("victim");
    GameObject& child = h->createObject("child", &victim);
    // The ids are taken while the objects live, for the lookups after the frame.
    const ObjectId victimId = victim.id(), childId = child.id();
    auto& d = h->createObject("d").addComponent<Destroyer>();
    d.victim = &victim;
    h.run(1);
    // Six values of true; had update never run, the record would be empty and the comparison would
    // fail.
    EXPECT_EQ(d.sawAfterDestroy, Seen(6, true)) << "found until the end of the frame";
    const Seen after = {victim.alive(),        h->find(victimId) != nullptr, h->findByName("victim") != nullptr,
                        child.alive(),         h->find(childId) != nullptr,  h->findByName("child") != nullptr};
    EXPECT_EQ(after, Seen(6, false)) << "gone, with its child, once the frame has ended";
    h->destroy(&victim);  // already gone
    h.run(1);
}

TEST(Lifecycle, PhysicsStepsFollowTheAccumulator) {
    // Three frames make 0.05 s, which holds two steps and leaves 0.01 s over. Frame updates come
    // once a frame at every scale, even at 0.
    struct Case { float scale; int frames; long steps; };
    // 60 frames of 1/60 s: 50 steps of 0.02 s at scale 1, 25 at 0.5, none at 0.
    for (Case c : {Case{1.0f, 60, 50}, Case{0.5f, 60, 25}, Case{0.0f, 60, 0}, Case{1.0f, 3, 2}}) {
        test::HeadlessEngine h;
        auto& counter = h->createObject("c").addComponent<Counter>();
        h->setTimeScale(c.scale);
        h.run(c.frames);
        EXPECT_EQ(h->time().fixedStepCount, c.steps) << "scale " << c.scale;
        EXPECT_EQ(counter.fixed, c.steps);
        EXPECT_EQ(counter.updates, c.frames);
    }
}

TEST(Lifecycle, FrameCallsFollowObjectOrderAsObjectsGainAndLoseThem) {
    struct Named : Component {
        std::vector<std::string>* log = nullptr;
        void update() override { log->push_back(gameObject().name()); }
    };
    struct Quiet : Component {};  // no frame call of its own
    test::HeadlessEngine h;
    std::vector<std::string> log;
    auto named = [&](GameObject& o) { o.addComponent<Named>().log = &log; };
    GameObject& a = h->createObject("a");
    GameObject& b = h->createObject("b");
    GameObject& c = h->createObject("c");
    named(a);
    b.addComponent<Quiet>();
    named(c);
    h.run(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "a", "c"}));
    log.clear();
    named(b);  // b now has a frame call: it takes its place between a and c
    h.run(1);  // the new component starts in this frame
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    log.clear();
    h->destroy(&a);
    b.setActive(false);
    h.run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));  // a goes at the end of the frame
    log.clear();
    // Back on, b returns to its old place ahead of c and does not go to the end.
    b.setActive(true);
    h.run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
}

// The kept list of the objects holding a kind of component follows objects and components as
// they come and go, in the world's order, inactive ones included; beside it, each one's first
// component of the kind.
TEST(Lifecycle, ObjectsWithAKindOfComponentFollowTheWorld) {
    struct Marked : Component {
        std::string label;
    };
    struct Other : Component {};
    test::HeadlessEngine h;
    // Checks on each call that both lists run in parallel, then gives each holder's name joined
    // with the label of its first component.
    auto names = [&] {
        std::vector<std::string> out;
        const auto firsts = h->firstOfEach<Marked>();
        const auto& holders = h->objectsWith<Marked>();
        EXPECT_EQ(firsts.size(), holders.size());
        for (std::size_t i = 0; i < holders.size(); ++i) {
            EXPECT_EQ(&firsts[i], holders[i]->getComponent<Marked>()) << holders[i]->name();
            out.push_back(holders[i]->name() + firsts[i].label);
        }
        return out;
    };
    GameObject& a = h->createObject("a");
    GameObject& b = h->createObject("b");
    GameObject& c = h->createObject("c");
    a.addComponent<Marked>();
    b.addComponent<Other>();
    c.addComponent<Marked>();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
    // Two of the kind on one object must list it once, with the first one's label, hence b1.
    b.addComponent<Marked>().label = "1";
    b.addComponent<Marked>().label = "2";
    b.setActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b1", "c"}));
    h->createObject("d").addComponent<Marked>();
    h->destroy(&a);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b1", "c", "d"}));  // a goes at the frame's end
    h.run(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"b1", "c", "d"}));
    // b is inactive and has gained components of another kind, yet still counts here.
    EXPECT_EQ(h->objectsWith<Other>().size(), 1u);
}

TEST(Sequences, AFailureReachesWhoeverRanTheStep) {
    struct Failing : Component {
        Routine failAtOnce() {
            throw std::runtime_error("first step");
            // Never reached, but it makes the function a coroutine, so that the throw happens
            // inside a routine's first step and not in a plain call.
            co_return;
        }
        Routine failLater() {
            co_await WaitSeconds{0.1f};
            throw std::runtime_error("second step");
        }
    };
    test::HeadlessEngine h;
    auto& f = h->createObject("f").addComponent<Failing>();
    EXPECT_THROW(f.startRoutine(f.failAtOnce()), std::runtime_error);
    // Starting only reaches the wait, so nothing is thrown here; the exception comes out of runFor
    // once 0.1 s has passed.
    f.startRoutine(f.failLater());
    EXPECT_THROW(h.runFor(0.5f), std::runtime_error);
}
