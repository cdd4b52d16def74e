// Drive step, per wheel: ground contact, surface effects and sounds, the axle's height, skid
// marks, drag and the push down while airborne.
#include <gtest/gtest.h>

#include "bike_rig.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

namespace {

// Adds nothing to its base; the tests only read whether the drive step has enabled it.
struct MarksProbe : SkidMarkSwitch {};

// Index 0 is the front wheel and 1 the rear. The result is null until the wheel has had its first
// contact, and stays null without a template.
GameObject* effectOf(BikeRig& r, int wheel) { return A::Particle(*r.bike)[wheel]; }
// Dereferences the effect, so the wheel must have touched the ground in an earlier step; the same
// holds for wheelSound.
ParticleSystem& particles(BikeRig& r, int wheel) { return *effectOf(r, wheel)->getComponent<ParticleSystem>(); }
AudioSource& wheelSound(BikeRig& r, int wheel) { return *effectOf(r, wheel)->getComponent<AudioSource>(); }

}  // namespace

TEST(GroundContact, FirstContactMakesTheWheelEffect) {
    BikeRig r;
    r.touch(1, r.street);
    r.lift(0);
    // Read before the step, because the effect is expected where the wheel stood when the step
    // began, and the step itself can move the axle.
    const Vec3 wheelPos = r.wheelBack->transform().position();
    r.step();
    GameObject* effect = effectOf(r, 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effectOf(r, 0), nullptr);
    EXPECT_EQ(effect->name(), "WheelParticle");
    EXPECT_EQ(effect->transform().parent(), r.root);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_NEAR(glm::length(effect->transform().position() - wheelPos), 0, 1e-5f);
    EXPECT_NE(effect->getComponent<AudioSource>(), nullptr);
    EXPECT_NE(effect->getComponent<ParticleSystem>(), nullptr);
    r.touch(0, r.street);
    r.step(5);
    EXPECT_NE(effectOf(r, 0), nullptr);
    EXPECT_EQ(effectOf(r, 1), effect);  // kept, not made again
    // The bike has two wheels, so the further slots stay empty.
    EXPECT_EQ(A::Particle(*r.bike)[2], nullptr);
    EXPECT_EQ(A::Particle(*r.bike)[3], nullptr);
}

TEST(GroundContact, EffectBySurfaceBrakingAndSlip) {
    struct Case {
        const char* name;
        // A pointer to member, since every case builds its own rig and the ground object exists
        // only once that rig does.
        GameObject* BikeRig::*ground;
        float speed, vertical;
        bool handBrake;
        float sideSlip;
        int wheel;
        bool emission;
        float volume;  // < 0: faded from 1 by one step
        bool playing;
        const char* clip;
    };
    // Before the step each effect emits, its sound is at volume 1, not playing, with clip "old".
    const float faded = -1;
    // A skid's volume is the speed over 60, at most 1: 30 gives 0.5, 20 gives a third and 90 is
    // cut to 1. Rolling on dust gives 0.5 at speed 20. The clip turns to "skid" at a lower slip
    // than the skid itself, so 0.55 changes the clip but still fades the sound.
    const Case cases[] = {
        {"dust while rolling", &BikeRig::dust, 20, 0.5f, false, 0, 1, true, 0.5f, true, "ground"},
        {"dust even while sliding", &BikeRig::dust, 20, 0.5f, false, 0.7f, 0, true, 0.5f, true, "skid"},
        {"hand brake on dust skids the rear", &BikeRig::dust, 20, 0, true, 0, 1, true, 20 / 60.0f, true, "skid"},
        {"hand brake leaves the front as it was", &BikeRig::dust, 20, 0, true, 0, 0, true, 1, false, "skid"},
        {"back pedal with hand brake shows on the front", &BikeRig::street, 30, -1, true, 0, 0, true, 0.5f, true, "skid"},
        {"sliding rear on the street", &BikeRig::street, 90, 0.5f, false, 0.65f, 1, true, 1, true, "skid"},
        {"sliding front without the back pedal is left", &BikeRig::street, 30, 0.5f, false, 0.65f, 0, true, 1, false, "skid"},
        {"skid clip but no skid between 0.5 and 0.6", &BikeRig::street, 20, 0.5f, false, 0.55f, 1, false, faded, false, "skid"},
        {"rolling on the street", &BikeRig::street, 20, 0.5f, false, 0, 1, false, faded, false, "ground"},
        {"dust below speed 5", &BikeRig::dust, 4, 0.5f, false, 0, 1, false, faded, false, "ground"},
        {"at speed 1 or below everything fades", &BikeRig::street, 0.9f, 0, true, 0.9f, 1, false, faded, false, "ground"},
        {"unknown surface keeps clip and colour", &BikeRig::grass, 20, 0.5f, false, 0.9f, 1, true, 1.0f / 3, true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r;
        r.bike->currentGear = 1;
        r.touchBoth(r.street);
        r.step();  // makes both effects
        for (int i = 0; i < 2; ++i) {
            // Start values that the step has to change visibly: emission on, full volume and a
            // colour and clip that no surface uses. Whatever is still there afterwards was not
            // written.
            particles(r, i).emissionEnabled = true;
            particles(r, i).startColor = {1, 0, 1, 1};
            wheelSound(r, i).volume = 1;
            wheelSound(r, i).clip = "old";
            // Must be silent here, or the playing check below could pass on a sound started by the
            // step that made the effects.
            ASSERT_FALSE(wheelSound(r, i).isPlaying());
        }
        r.setSpeed(c.speed);
        r.input().setAxis("Vertical", c.vertical);
        r.input().setButton("Jump", c.handBrake);
        // Only the wheel under test gets the slip; the other one rolls straight.
        r.touch(0, r.*(c.ground), c.wheel == 0 ? c.sideSlip : 0);
        r.touch(1, r.*(c.ground), c.wheel == 1 ? c.sideSlip : 0);
        r.step();
        ParticleSystem& p = particles(r, c.wheel);
        AudioSource& s = wheelSound(r, c.wheel);
        EXPECT_EQ(p.emissionEnabled, c.emission);
        // The fade goes a fifth of the way to 0 in one step, from 1 to 0.8.
        EXPECT_FLOAT_EQ(s.volume, c.volume < 0 ? mathf::lerp(1, 0, 0.2f) : c.volume);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_EQ(s.clip, c.clip);
        // Grass has no entry among the surfaces, so the planted colour survives, while dust writes
        // its own. The street's colour is not checked.
        if (c.ground == &BikeRig::grass) {
            EXPECT_EQ(p.startColor, (Color{1, 0, 1, 1}));
        } else if (c.ground == &BikeRig::dust) {
            EXPECT_EQ(p.startColor, (Color{0.8f, 0.7f, 0.5f, 1}));
        }
    }
}

TEST(GroundContact, TheLastMatchingSurfaceWins) {
    // Both entries match the tag and differ in every other field. If the first one's grounded flag
    // were still in force, rolling at 20 would emit as it does on dust.
    BikeRig r([](BikeRig& r) {
        HitGround a;
        a.tag = "street";
        a.grounded = true;
        a.groundSound = "first";
        a.brakeColor = {1, 0, 0, 1};
        HitGround b;
        b.tag = "street";
        b.grounded = false;
        b.groundSound = "second";
        b.brakeColor = {0, 1, 0, 1};
        r.bike->bikeSetting.hitGround = {a, b};
    });
    r.setSpeed(20);
    r.touchBoth(r.street);
    r.step();
    EXPECT_EQ(wheelSound(r, 1).clip, "second");
    EXPECT_EQ(particles(r, 1).startColor, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(particles(r, 1).emissionEnabled);  // not dusty, not skidding
}

TEST(Suspension, AxleSetsTheWheelOnTheGroundWithinTheTravel) {
    struct Case { float gap; float expectedDrop; };  // gap: wheel model centre above the ground minus radius
    // A positive gap lowers the axle and a negative one raises it, by at most 0.2 either way: 0.5
    // is cut to 0.2 and -0.5 to -0.2.
    const Case cases[] = {{0.05f, 0.05f}, {-0.08f, -0.08f}, {0.5f, 0.2f}, {-0.5f, -0.2f}, {0, 0}};
    for (const Case& c : cases) {
        BikeRig r;
        const float startY = r.axleBack->transform().localPosition().y;
        WheelCollider& rear = r.rear();
        r.touch(1, r.street);
        // Places the contact point the radius plus the gap below the wheel's centre. With a gap of
        // 0.05 the tyre hangs 0.05 above the ground, and the axle must come down by just that.
        rear.state.hit.point = r.wheelBack->transform().position() - Vec3{0, rear.radius + c.gap, 0};
        r.lift(0);
        r.step();
        const Vec3 p = r.axleBack->transform().localPosition();
        EXPECT_NEAR(p.y, startY - c.expectedDrop, 1e-5f) << c.gap;
        // Only the height may change; the axle keeps its place along the bike.
        EXPECT_FLOAT_EQ(p.z, -0.7f);
        // The hanging front wheel is at the end of its travel.
        EXPECT_NEAR(r.axleFront->transform().localPosition().y, 0.35f - 0.2f, 1e-6f);
    }
}

TEST(GroundContact, DragGroundedAndSkidMarks) {
    BikeRig r;
    auto& frontMarks = r.front().gameObject().addComponent<MarksProbe>();
    auto& rearMarks = r.rear().gameObject().addComponent<MarksProbe>();
    // One wheel touches and the other hangs, then they swap, which shows that the marks follow
    // each wheel's own contact while grounded follows the rear.
    r.touch(0, r.street);
    r.lift(1);
    r.step();
    EXPECT_FALSE(r.bike->grounded);  // the rear wheel has the last word
    EXPECT_TRUE(frontMarks.enabled());
    EXPECT_FALSE(rearMarks.enabled());
    EXPECT_EQ(r.body->angularDrag_, 10);
    EXPECT_TRUE(r.body->forces.empty());  // one wheel still touches

    r.lift(0);
    r.touch(1, r.street);
    r.step();
    EXPECT_TRUE(r.bike->grounded);
    EXPECT_FALSE(frontMarks.enabled());
    EXPECT_TRUE(rearMarks.enabled());
}

TEST(GroundContact, BothWheelsInTheAirPushDownTwice) {
    BikeRig r;
    r.touchBoth(r.street);
    r.step();
    // Switched on by hand, so that the checks below see the airborne step switch it off.
    for (int i = 0; i < 2; ++i) particles(r, i).emissionEnabled = true;
    // Drops anything recorded by the earlier step, so the count is that of the airborne step
    // alone.
    r.body->forces.clear();
    r.lift(0);
    r.lift(1);
    r.step();
    // The push is applied once for each wheel while both are in the air, so 10000 twice gives
    // 20000 in all.
    ASSERT_EQ(r.body->forces.size(), 2u);
    for (const Vec3& f : r.body->forces) EXPECT_EQ(f, (Vec3{0, -10000, 0}));
    EXPECT_EQ(r.body->centerOfMass_, (Vec3{0, 0.2f, 0}));
    // Down from the 10 that applies while a wheel touches.
    EXPECT_EQ(r.body->angularDrag_, 1);
    EXPECT_FALSE(r.bike->grounded);
    EXPECT_FALSE(particles(r, 0).emissionEnabled);
    EXPECT_FALSE(particles(r, 1).emissionEnabled);
    EXPECT_NEAR(r.axleBack->transform().localPosition().y, 0.15f, 1e-6f);
}

TEST(GroundContact, LiftedFrontCountsAsInTheAirButDoesNotPushDown) {
    BikeRig r;
    r.touchBoth(r.street);
    r.lift(1);
    // A wheelie above 0 makes the front wheel count as lifted, although its collider still reports
    // the street.
    A::Wheelie(*r.bike) = 5;  // (the frame call afterwards lets it fall again)
    r.body->forces.clear();
    // Calls the drive step alone, since a full step would also run the frame call.
    BikeTestAccess::fixedUpdate(*r.bike);
    // No step ran before this one, so a missing effect proves that the contact was not taken as
    // one.
    EXPECT_EQ(effectOf(r, 0), nullptr);
    EXPECT_NEAR(r.axleFront->transform().localPosition().y, 0.15f, 1e-6f);
    EXPECT_TRUE(r.body->forces.empty());  // its collider still reports contact
}

TEST(GroundContact, WithoutATemplateThereAreNoEffectsButEverythingElseWorks) {
    BikeRig r([](BikeRig& r) { r.bike->bikeParticles.brakeParticlePrefab = nullptr; });
    // Speed, hand brake and dust together would call for emission and sound on the rear wheel, so
    // each use of the missing effect has to be skipped.
    r.setSpeed(30);
    r.input().setButton("Jump", true);
    r.touchBoth(r.dust);
    r.step(3);
    // Uses effectOf only, as the other helpers would dereference null here.
    EXPECT_EQ(effectOf(r, 0), nullptr);
    EXPECT_EQ(effectOf(r, 1), nullptr);
    EXPECT_TRUE(r.bike->grounded);
    EXPECT_EQ(r.body->angularDrag_, 10);
}
