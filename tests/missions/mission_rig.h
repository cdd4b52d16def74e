#pragma once
// A play scene's mission objects made in code, a rigid body that only records, and the
// process-wide flags put back as a fresh launch has them.
#include <string>
#include <vector>

#include "ads/InitializeAds.h"
#include "ads/register.h"
#include "game/game_test_support.h"
#include "game/register.h"
#include "missions/FollowPlayer.h"
#include "missions/MovePlayer.h"
#include "missions/register.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/presentation.h"
#include "support/fake_body.h"

namespace bc::test {

// Every type the mission tests and their fixture scenes use. The physics and navigation
// types are registered bare unless their own systems already did.
inline void registerForMissionTests() {
    registerAdsComponents();
    registerGameFlowComponents();
    registerMissionComponents();
    auto& r = ComponentRegistry::instance();
    r.add<FakeBody>("TestBody");
    if (!r.find("BoxCollider")) r.add<BoxCollider>("BoxCollider");
    if (!r.find("NavMeshAgent")) r.add<NavMeshAgent>("NavMeshAgent");
}

inline void resetSharedFlags() {
    resetMenuFlags();
    MovePlayer::levelCompleted = false;
    MovePlayer::levelFailed = false;
    MovePlayer::slow = false;
    FollowPlayer::resetSteering();
}

inline GameObject& policeCar(Engine& e, const std::string& name) {
    GameObject& car = e.createObject(name);
    car.addComponent<NavMeshAgent>();
    car.addComponent<BoxCollider>();
    return car;
}

// The bike with its mission controller and every object the controller refers to. The
// checkpoints stand on a circle, inactive, tagged "Target".
struct MissionRig {
    explicit MissionRig(Engine& e) : engine(e) {
        e.createObject("Ads").addComponent<InitializeAds>();
        bike = &e.createObject("Bike");
        body = &bike->addComponent<FakeBody>();
        crash = &bike->addComponent<AudioSource>();
        mp = &bike->addComponent<MovePlayer>();
        mp->crashSound = crash;
        for (int i = 0; i < 10; ++i) {
            GameObject& t = e.createObject("Checkpoint" + std::to_string(i));
            t.setTag("Target");
            t.setActive(false);
            const float a = static_cast<float>(i) * 0.6f;
            t.transform().setPosition({40.0f * std::cos(a), 0, 40.0f * std::sin(a)});
            mp->targets.push_back(&t);
        }
        for (const char* n : {"Rider", "MainBody"}) {
            GameObject& m = e.createObject(n);
            m.addComponent<Animator>().setEnabled(false);
            mp->models.push_back(&m);
        }
        for (int i = 0; i < 4; ++i) mp->police.push_back(&policeCar(e, "Police" + std::to_string(i + 1)));
        mp->gamePlayPanel = &e.createObject("GamePlayPanel");
        mp->gameOverPanel = &inactive(e, "GameOverPanel");
        mp->levelCompPanel = &inactive(e, "LevelCompletePanel");
        mp->explosion = &inactive(e, "Explosion");
        mp->expCamera = &inactive(e, "CrashCamera");
        mp->mainCamera = &e.createObject("MainCamera");
        mp->arrow = &e.createObject("Arrow");
        mp->player = mp->models[0];
        mp->loading = &inactive(e, "LoadingCover");
    }

    static GameObject& inactive(Engine& e, const char* name) {
        GameObject& o = e.createObject(name);
        o.setActive(false);
        return o;
    }

    GameObject* target(int i) const { return mp->targets[static_cast<std::size_t>(i)]; }
    // The bike enters a volume tagged "Target" (any of them: the handler does not ask which).
    void enterTarget() const { mp->onTriggerEnter(*mp->targets[0]); }
    // The bike touches, or enters, a new object with this tag.
    void touch(const char* tag) const { mp->onCollisionEnter(tagged(tag)); }
    void enter(const char* tag) const { mp->onTriggerEnter(tagged(tag)); }
    GameObject& tagged(const char* tag) const {
        GameObject& o = engine.createObject(std::string("Tagged ") + tag);
        o.setTag(tag);
        return o;
    }

    Engine& engine;
    GameObject* bike = nullptr;
    FakeBody* body = nullptr;
    AudioSource* crash = nullptr;
    MovePlayer* mp = nullptr;
};

}  // namespace bc::test
