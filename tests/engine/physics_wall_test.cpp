// A body driven into a static wall must stop at it: pinned there, it has no speed into the
// wall, whatever keeps pushing it (its rear wheel's motor, or a force of its own), and a crash
// at speed leaves it no faster than it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "physics_fixtures.h"

using namespace bc;
using namespace bc::test;

namespace {

// Its near face at z = 3, a metre and a half ahead of the bike's nose; a metre thick, like the
// test track's.
const char* kWall =
    R"({"name": "Wall", "components": [{"type": "BoxCollider", "center": [0, 2, 3.5], "size": [20, 4, 1]}]})";
constexpr float kFace = 3.0f, kNose = 0.8f;  // the bike's box reaches 0.8 m ahead of its root

// Holds the bike straight at the wall (no roll, no yaw) and drives it: the rear wheel's full
// motor torque, or a force on the body.
struct Drive : Component {
    RigidBody* body = nullptr;
    WheelCollider* rear = nullptr;
    float motorTorque = 0;
    Vec3 force{0, 0, 0};
    void start() override {
        body = gameObject().getComponent<RigidBody>();
        rear = gameObject().transform().find("Rear")->getComponent<WheelCollider>();
        body->setConstraints(kFreezeRotationY | kFreezeRotationZ);
    }
    void fixedUpdate() override {
        rear->motorTorque = motorTorque;
        body->addForce(force);
    }
};

struct Case {
    const char* name;
    float motorTorque;  // the bike's first gear at its best drives with about 1100
    Vec3 force;
    float crash;  // speed towards the wall at the start (game units, m/s x 2.7), from further back
};

}  // namespace

TEST(PhysicsWall, PinnedAgainstAWallItKeepsNoSpeedAndStaysInFront) {
    const Case cases[] = {
        {"full motor torque", 1e4f, {0, 0, 0}, 0},
        {"a force of 5000 N", 0, {0, 0, 5000}, 0},
        {"full motor torque after a crash at speed 180", 1e4f, {0, 0, 0}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsEngine h;
        h.loadSceneText(scene(std::string(kFlatGround) + "," + kWall + "," + bikeObject({})));
        GameObject* bike = h->findByName("Bike");
        auto* body = bike->getComponent<RigidBody>();
        auto& drive = bike->addComponent<Drive>();
        h.steps(50);
        if (c.crash > 0) {
            body->movePosition(bike->transform().position() - Vec3(0, 0, 40));
            body->setVelocity({0, 0, c.crash / 2.7f});
        }
        drive.motorTorque = c.motorTorque;
        drive.force = c.force;
        float impact = 0, fastest = 0;
        for (int s = 0; s < 100; ++s) {  // reaches the wall and settles there
            h.steps(1);
            impact = std::max(impact, bike->transform().position().z);
            fastest = std::max(fastest, glm::length(body->velocity()) * 2.7f);
        }
        ASSERT_GT(bike->transform().position().z + kNose, kFace - 0.05f) << "never reached the wall";
        float speed = 0, intoWall = 0, furthest = 0;
        for (int s = 0; s < 100; ++s) {  // 2 s pinned
            h.steps(1);
            speed = std::max(speed, glm::length(body->velocity()) * 2.7f);
            intoWall = std::max(intoWall, body->velocity().z);
            furthest = std::max(furthest, bike->transform().position().z);
        }
        std::printf("[ %s ] impact: %.4f m into the wall; then pinned 2 s: top speed %.3f, top velocity into the "
                    "wall %.4f m/s, nose %.4f m past the face\n",
                    c.name, impact + kNose - kFace, speed, intoWall, furthest + kNose - kFace);
        // Bullet drops the resting pair for a single step about once a second (a compound's child
        // bounds that just meet the wall's), when the body takes one step's push: 0.4 m/s here.
        EXPECT_LT(speed, 1.5f);
        EXPECT_LT(intoWall, 0.5f);
        // At the face, not in the wall; after the crash the motor keeps the nose a little inside.
        EXPECT_LT(furthest + kNose, kFace + (c.crash > 0 ? 0.2f : 0.02f));
        EXPECT_LT(impact + kNose, kFace + 1.0f);     // nor ever through it
        if (c.crash > 0) {
            EXPECT_LE(fastest, c.crash * 1.01f);  // the crash makes it no faster
        }
    }
}
