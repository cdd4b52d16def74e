// The wheel model: friction curves, suspension at rest, drive and spin, brakes, grip across.
#include <gtest/gtest.h>

#include "engine/physics/wheel_model.h"
#include "physics_fixtures.h"

using namespace bc;
using namespace bc::test;

namespace {

constexpr float kPi = 3.14159265f;

struct Bike {
    PhysicsEngine h;
    GameObject* root = nullptr;
    RigidBody* body = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;

    explicit Bike(const BikeBuild& build = {}, const std::string& ground = kFlatGround) {
        h.loadSceneText(scene(ground + "," + bikeObject(build)));
        root = h->findByName("Bike");
        body = root->getComponent<RigidBody>();
        front = root->transform().find("Front")->getComponent<WheelCollider>();
        rear = root->transform().find("Rear")->getComponent<WheelCollider>();
    }
    float groundSpeed(const WheelCollider& w) const { return w.rpm() * 2 * kPi / 60 * w.radius; }
    float forwardSpeed() const { return glm::dot(body->velocity(), root->transform().forward()); }
};

}  // namespace

TEST(WheelCurve, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
    const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    EXPECT_EQ(wheel::curveValue(c, 0), 0);
    EXPECT_FLOAT_EQ(wheel::curveValue(c, 0.4f), 1.0f);
    EXPECT_FLOAT_EQ(wheel::curveValue(c, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ(wheel::curveValue(c, 5.0f), 0.5f);
    EXPECT_FLOAT_EQ(wheel::curveValue(c, -0.4f), 1.0f);  // either direction
    float last = 0;
    for (float s = 0.02f; s <= 0.4f; s += 0.02f) {
        EXPECT_GT(wheel::curveValue(c, s), last) << s;
        last = wheel::curveValue(c, s);
    }
    for (float s = 0.42f; s <= 0.8f; s += 0.02f) {
        EXPECT_LE(wheel::curveValue(c, s), last + 1e-6f) << s;
        last = wheel::curveValue(c, s);
    }
}

TEST(WheelSuspension, SettlesAtTheSpringsStaticCompression) {
    struct Case { float mass, spring, damper; } cases[] = {{250, 35000, 4000}, {150, 35000, 4000}, {250, 20000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << " spring " << c.spring);
        BikeBuild build;
        build.mass = c.mass, build.spring = c.spring, build.damper = c.damper;
        Bike b(build);
        b.h.steps(150);
        // Centre of mass midway: each wheel carries half the weight, above the rest point.
        const float expected = 0.5f * build.travel + c.mass * 9.81f / 2 / c.spring;
        for (WheelCollider* w : {b.front, b.rear}) {
            EXPECT_TRUE(w->isGrounded());
            EXPECT_NEAR(w->state.compression, expected, expected * 0.05f);
            EXPECT_NEAR(w->state.hit.force, c.mass * 9.81f / 2, c.mass * 9.81f * 0.05f);
        }
        EXPECT_LT(glm::length(b.body->velocity()), 0.01f);
    }
}

TEST(WheelDrive, MotorTorqueAcceleratesAndTheWheelRollsWithTheGround) {
    Bike b;
    b.h.steps(100);
    b.rear->motorTorque = 5000;  // within the tyre's grip
    float last = 0;
    for (int s = 0; s < 150; ++s) {
        b.h.steps(1);
        if (s < 10) continue;  // the tyre takes up the torque
        ASSERT_GT(b.forwardSpeed(), last) << s;
        last = b.forwardSpeed();
        // Within 3 %, and the one step that the spin runs ahead of the body's new speed.
        const float tolerance = 0.03f * last + 0.1f;
        if (std::fabs(b.rear->state.hit.forwardSlip) < 0.1f) {
            EXPECT_NEAR(b.groundSpeed(*b.rear), last, tolerance) << s;
        }
        EXPECT_NEAR(b.groundSpeed(*b.front), last, tolerance) << s;  // the free wheel rolls
    }
    EXPECT_GT(last, 5.0f);
    EXPECT_GT(b.rear->state.hit.forwardSlip, 0);  // the driven tyre runs a little ahead
}

TEST(WheelDrive, TorqueBeyondTheGripSpinsTheWheelButStillDrives) {
    Bike b;
    b.h.steps(100);
    b.rear->motorTorque = 13500;  // the bike's drive torque at its highest
    b.h.steps(100);
    EXPECT_GT(b.forwardSpeed(), 2.0f);
    EXPECT_GT(b.rear->state.hit.forwardSlip, b.rear->forwardFriction.extremumSlip);
    EXPECT_GT(b.groundSpeed(*b.rear), 1.2f * b.forwardSpeed());
}

TEST(WheelDrive, ARollingDriveBelowTheGripRollsALightWheelThatWouldOtherwiseSpin) {
    // A wheel of little spin inertia: one step's push alone runs its tread far ahead of the road.
    struct Case { bool rolling; bool spins; } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rolling ? "rolling drive" : "drive first");
        BikeBuild build;
        build.bodyFields = std::string(R"(, "wheelModel": {"inertiaFactor": 0.001, "rollingDrive": )") +
                           (c.rolling ? "true" : "false") + "}";
        Bike b(build);
        b.h.steps(100);
        // 300 N m at the default unit: within the rear tyre's best grip, past what it keeps sliding
        b.rear->motorTorque = 7500;
        b.h.steps(100);
        EXPECT_GT(b.forwardSpeed(), 2.0f);
        EXPECT_EQ(b.groundSpeed(*b.rear) > 1.2f * b.forwardSpeed(), c.spins)
            << b.groundSpeed(*b.rear) << " against " << b.forwardSpeed();
    }
}

TEST(WheelGrip, ASlipScaleMovesTheCurvesPeakToALargerSlip) {
    WheelCollider w;
    wheel::Input in;
    in.hit = true;
    in.hitDistance = w.radius + 0.5f * w.suspensionDistance;
    in.velocity = {0.6f * 10, 0, 10};  // sideways slip 0.6: past the peak at 0.2, on the asymptote
    // The slide, read as the tyre reads the slip: twice past the peak, or at it and still gripping.
    struct Case { float scale; float share; float slide; } cases[] = {{1, 0.75f, 2}, {1 / 3.0f, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        WheelModel m;
        m.sidewaysSlipScale = c.scale;
        const wheel::Prepared p = wheel::prepare(w, m, 10 / w.radius, in);
        ASSERT_TRUE(p.grounded);
        EXPECT_NEAR(p.tyre.limitS / p.load, c.share, 0.02f);
        EXPECT_FLOAT_EQ(p.sidewaysSlip, 0.6f);  // reported as it is
        EXPECT_NEAR(p.slide, c.slide, 1e-4f);
    }
}

// A wheel pressed well into its travel, rolling at 10 m/s on flat ground, `sideways` m/s
// across its tread.
wheel::Input rollingAcross(const WheelCollider& w, float sideways) {
    wheel::Input in;
    in.hit = true;
    in.hitDistance = w.radius + 0.2f * w.suspensionDistance;
    in.velocity = {sideways, 0, 10};
    return in;
}

TEST(WheelBrake, ABrakeCurveSoftensALightBrakeAndKeepsAFullOne) {
    // The brake's torque in N m, as the tyre solve holds the rolling wheel with it.
    struct Case { float exponent, torque, nm; } cases[] = {
        {1, 3000, 3000 * 0.04f}, {1, 8000, 8000 * 0.04f},                       // linear, the default
        {2, 3000, 8000 * 0.04f * 0.375f * 0.375f}, {2, 8000, 8000 * 0.04f}, {2, 2000, 8000 * 0.04f / 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.exponent << ", torque " << c.torque);
        WheelCollider w;
        w.brakeTorque = c.torque;
        WheelModel m;
        m.rollingBrake = true;
        m.brakeExponent = c.exponent;
        m.brakeReference = 8000;
        const wheel::Prepared p = wheel::prepare(w, m, 10 / w.radius, rollingAcross(w, 0));
        ASSERT_GT(p.tyre.brakeLimit, 0) << "not a rolling brake";
        EXPECT_NEAR(p.tyre.brakeLimit / 0.02f, c.nm, c.nm * 1e-4f);
    }
}

TEST(WheelGrip, ARollingBrakeOrDriveTakesFromTheSidewaysGripOnlyWhatItAsks) {
    WheelCollider w;
    const WheelModel plain;
    const wheel::Input in = rollingAcross(w, 0.2f * 10);  // at the sideways curve's peak
    const float load = wheel::prepare(w, plain, 10 / w.radius, in).load;
    // A torque that asks 30 % of the tread's grip leaves it 0.3^2 + 1 of the ellipse: sideways
    // 1 / sqrt(1.09) of the grip; a rolling brake once took the tread's whole forward grip.
    const float torque = 0.3f * load * w.radius / wheel_tuning::kTorqueUnit;
    struct Case { const char* what; float brake, drive, share; } cases[] = {
        {"free", 0, 0, 1}, {"rolling brake", torque, 0, 1 / std::sqrt(1.09f)}, {"rolling drive", 0, torque, 1 / std::sqrt(1.09f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.brakeTorque = c.brake;
        w.motorTorque = c.drive;
        WheelModel m;
        m.rollingBrake = m.rollingDrive = true;
        const wheel::Prepared p = wheel::prepare(w, m, 10 / w.radius, in);
        EXPECT_NEAR(p.tyre.limitS / p.load, c.share, 0.01f);
    }
}

TEST(WheelBrake, BrakeTorqueStopsARollingBikeAndHoldsIt) {
    Bike b;
    b.h.steps(100);
    b.body->setVelocity({0, 0, 15});
    b.h.steps(75);
    ASSERT_NEAR(b.groundSpeed(*b.rear), b.forwardSpeed(), 0.2f);  // rolling freely
    b.front->brakeTorque = b.rear->brakeTorque = 8000;
    b.h.steps(250);
    EXPECT_LT(glm::length(b.body->velocity()), 0.02f);
    EXPECT_EQ(b.rear->rpm(), 0);
    const Vec3 stopped = b.root->transform().position();
    b.h.steps(200);
    EXPECT_LT(glm::distance(b.root->transform().position(), stopped), 0.005f);  // no creep
}

TEST(WheelBrake, ARollingBrakeBelowTheGripSlowsTheWheelWithoutLockingIt) {
    // A wheel of little spin inertia: each step's brake alone would stop its spin.
    struct Case { bool rolling; bool turns; } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rolling ? "rolling brake" : "brake first");
        BikeBuild build;
        build.bodyFields = std::string(R"(, "wheelModel": {"inertiaFactor": 0.001, "rollingBrake": )") +
                           (c.rolling ? "true" : "false") + "}";
        Bike b(build);
        b.h.steps(100);
        b.body->setVelocity({0, 0, 15});
        b.h.steps(25);
        b.front->brakeTorque = 6000;  // 240 N m at the default unit, two thirds of the tyre's best
        b.h.steps(25);
        EXPECT_LT(b.forwardSpeed(), 14.5f);
        EXPECT_EQ(b.groundSpeed(*b.front) > 0.5f * b.forwardSpeed(), c.turns)
            << b.groundSpeed(*b.front) << " against " << b.forwardSpeed();
    }
}

TEST(WheelBrake, BrakeStopsASpinningWheelWithoutTurningItBack) {
    Bike b;
    b.body->setKinematic(true);
    b.root->transform().setPosition({0, 5, 0});  // wheels in the air
    b.rear->motorTorque = 2000;
    b.h.steps(20);
    ASSERT_FALSE(b.rear->isGrounded());
    const float spun = b.rear->rpm();
    ASSERT_GT(spun, 100);
    b.rear->motorTorque = 0;
    b.rear->brakeTorque = 500;
    float last = spun;
    for (int s = 0; s < 200; ++s) {
        b.h.steps(1);
        ASSERT_GE(b.rear->rpm(), 0) << s;
        ASSERT_LE(b.rear->rpm(), last) << s;
        last = b.rear->rpm();
    }
    EXPECT_EQ(last, 0);
}

TEST(WheelGrip, LowSidewaysStiffnessSlidesDownASlopeThatFullStiffnessHolds) {
    // A side slope of 20 degrees falling towards +x; the bike faces +z with its brakes on.
    const std::string slope =
        R"({"name": "Slope", "rotation": [0, 0, -20], "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [200, 1, 200]}]})";
    struct Case { float stiffness; bool slides; } cases[] = {{1.0f, false}, {0.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stiffness " << c.stiffness);
        BikeBuild build;
        build.height = 0.6f;
        Bike b(build, slope);
        for (WheelCollider* w : {b.front, b.rear}) {
            w->brakeTorque = 3000;
            w->sidewaysFriction.stiffness = c.stiffness;
        }
        b.h.steps(50);
        const float x0 = b.root->transform().position().x;
        float firstSlip = std::fabs(b.rear->state.hit.sidewaysSlip);
        b.h.steps(100);
        const float drift = b.root->transform().position().x - x0;
        const float slip = std::fabs(b.rear->state.hit.sidewaysSlip);
        if (c.slides) {
            EXPECT_GT(drift, 1.0f);
            EXPECT_GT(slip, firstSlip);
            EXPECT_GT(slip, 0.5f);
        } else {
            EXPECT_LT(std::fabs(drift), 0.02f);
            EXPECT_LT(slip, 0.05f);
        }
    }
}

TEST(WheelGrip, LowRearStiffnessLetsTheRearSlideOutInATurn) {
    struct Case { float stiffness; float minSlip, maxSlip; } cases[] = {{1.0f, 0, 0.2f}, {0.15f, 0.5f, 1e9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rear stiffness " << c.stiffness);
        Bike b;
        b.h.steps(100);
        b.body->setVelocity({0, 0, 10});
        b.h.steps(75);
        b.rear->sidewaysFriction.stiffness = b.rear->forwardFriction.stiffness = c.stiffness;
        b.front->steerAngle = 5;  // a 16 m circle: 0.6 g at this speed
        float most = 0;
        for (int s = 0; s < 75; ++s) {
            b.h.steps(1);
            most = std::max(most, std::fabs(b.rear->state.hit.sidewaysSlip));
        }
        EXPECT_GE(most, c.minSlip);
        EXPECT_LE(most, c.maxSlip);
    }
}

TEST(WheelSteer, SteerAngleTurnsTheWheelRightAboutTheBodysUp) {
    Bike b;
    b.front->steerAngle = 30;
    b.h.steps(50);
    ASSERT_TRUE(b.front->isGrounded());
    const Vec3 f = b.front->state.hit.forwardDir, s = b.front->state.hit.sidewaysDir;
    EXPECT_NEAR(f.x, 0.5f, 1e-3f);
    EXPECT_NEAR(f.z, std::sqrt(3.0f) / 2, 1e-3f);
    EXPECT_NEAR(s.x, std::sqrt(3.0f) / 2, 1e-3f);  // the tyre's right
    EXPECT_NEAR(b.rear->state.hit.forwardDir.z, 1.0f, 1e-4f);
}

TEST(WheelCollider, DisabledWheelsCarryNothingAndReportNoGround) {
    Bike b;
    b.h.steps(100);
    const float rideHeight = b.root->transform().position().y;
    b.front->setEnabled(false);
    b.rear->setEnabled(false);
    b.h.steps(100);
    EXPECT_FALSE(b.front->isGrounded());
    EXPECT_FALSE(b.rear->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(b.rear->getGroundHit(hit));
    // Down on its body collider, whose bottom is 0.25 above the root.
    EXPECT_NEAR(b.root->transform().position().y, -0.25f, 0.03f);
    EXPECT_LT(b.root->transform().position().y, rideHeight - 0.3f);
    b.root->transform().setPosition({0, rideHeight + 0.1f, 0});
    b.front->setEnabled(true);
    b.rear->setEnabled(true);
    b.h.steps(150);
    EXPECT_TRUE(b.rear->isGrounded());
    EXPECT_NEAR(b.root->transform().position().y, rideHeight, 0.01f);
}
