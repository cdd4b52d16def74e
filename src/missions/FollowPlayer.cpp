/*
 * Steers a pursuer at the player and reacts to the outcome signals that MovePlayer keeps as
 * statics. The steering flag is shared by all pursuers: the first to see an outcome clears both
 * signals and the flag, so the others skip that block but stop choosing new destinations.
 */
#include "missions/FollowPlayer.h"

#include "platform/scene_refs.h"
#include "missions/MovePlayer.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace bc {

namespace {
constexpr const char* kName = "FollowPlayer";
}

void FollowPlayer::describe(Fields<FollowPlayer>& f) {
    f.required("player", &FollowPlayer::player).required("policeSiren", &FollowPlayer::policeSiren);
}

void FollowPlayer::start() {
    // Static, so an outcome in an earlier run may have left it false.
    flag = true;
    startRoutine(WaitforCar());
}

Routine FollowPlayer::WaitforCar() {
    MovePlayer::slow = true;
    co_await WaitSeconds{5.0f};
    MovePlayer::slow = false;
    policeSiren->play();
}

void FollowPlayer::update() {
    NavMeshAgent& agent = needOn<NavMeshAgent>(gameObject(), *this, kName, "(its own object)", "NavMeshAgent");
    if (flag) agent.setDestination(player->transform().position());
    if (MovePlayer::levelCompleted || MovePlayer::levelFailed) {
        engine().log().log("Complete");
        agent.setEnabled(false);
        needOn<BoxCollider>(gameObject(), *this, kName, "(its own object)", "BoxCollider").setEnabled(false);
        MovePlayer::levelCompleted = false;
        MovePlayer::levelFailed = false;
        flag = false;
    }
    // Slow motion only takes the speed away; the destination is still updated, so the chase
    // resumes at full speed afterwards.
    agent.speed = MovePlayer::slow ? 0.0f : kChaseSpeed;
}

}  // namespace bc
