/*
 * Runs a level from its first checkpoint to its outcome. The stage counter `first` drives it:
 * trigger volumes raise it, and update() turns its value into the arrow's aim, the removal of the
 * checkpoint just reached and, past the last one, the completion routine. Falling or hitting a
 * deadly object starts the game-over routine instead. Both outcome routines set the static signals
 * that FollowPlayer reads, then swap cameras and panels in timed steps.
 */
#include "missions/MovePlayer.h"

#include <algorithm>

#include "ads/AdsController.h"
#include "platform/scene_refs.h"
#include "game/shared_state.h"
#include "missions/level_table.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace bc {

namespace {
constexpr const char* kName = "MovePlayer";
constexpr std::size_t kStoppedPolice = 3;
constexpr std::size_t kBlastModels = 2;

// The blast leaves the model and all on it burnt: near black, without a glow.
void charred(GameObject& model) {
    // An existing tint is reused, and it is enabled at the end because it may have been switched
    // off.
    auto* tint = model.getComponent<MaterialTint>();
    if (!tint) tint = &model.addComponent<MaterialTint>();
    tint->color = {0.12f, 0.1f, 0.09f, 1};
    tint->emission = 0;
    tint->setEnabled(true);
}
}  // namespace

void MovePlayer::describe(Fields<MovePlayer>& f) {
    f.required("crashSound", &MovePlayer::crashSound)
        .required("targets", &MovePlayer::targets, kCheckpointCount)
        .required("models", &MovePlayer::models, kBlastModels)
        .required("police", &MovePlayer::police, kStoppedPolice)
        .required("gamePlayPanel", &MovePlayer::gamePlayPanel)
        .required("gameOverPanel", &MovePlayer::gameOverPanel)
        .required("levelCompPanel", &MovePlayer::levelCompPanel)
        .required("explosion", &MovePlayer::explosion)
        .required("expCamera", &MovePlayer::expCamera)
        .required("mainCamera", &MovePlayer::mainCamera)
        .required("arrow", &MovePlayer::arrow)
        .required("player", &MovePlayer::player)
        .required("loading", &MovePlayer::loading)
        .field("fallDepth", &MovePlayer::fallDepth)
        .op("onSkipLevel", &MovePlayer::onSkipLevel);
}

// If the store holds 4, level 4 raises it to 5 and level 2 changes nothing. Skipping a level and
// then completing it therefore unlocks only one more.
void unlockNextLevel(SettingsStore& store, int level) { store.raiseIfEqual(storeKeys::UnlockedLevelNumber, level); }

// ---- set-up and the checkpoint step ----

void MovePlayer::start() {
    // Stages count from 1; the 0 it holds before this means that set-up has not run.
    first = 1;
    // WaitGameOver leaves the scale at 0.5, so a new run has to put it back.
    engine().setTimeScale(1);
    levelNumber = engine().settings().getInt(storeKeys::LevelNumber);
    const LevelRow* row = levelRow(levelNumber);
    // For a level outside the table no checkpoint is switched on, and update() then does no more
    // than watch for a fall.
    if (!row) return;
    for (int k = 0; k < row->count; ++k) targets[static_cast<std::size_t>(row->checkpoints[static_cast<std::size_t>(k)])]->setActive(true);
}

int MovePlayer::checkpointCount() const {
    const LevelRow* row = levelRow(levelNumber);
    return row ? row->count : 0;
}

// The stage runs past the checkpoints: with three of them it ends at 5, and 5 - 1 = 4 is held to
// 3. Before set-up, 0 - 1 is held to 0.
int MovePlayer::checkpointsReached() const { return std::clamp(first - 1, 0, checkpointCount()); }

// The stage is one-based and the row zero-based, so stage 2 reads checkpoints[1], and that number
// in turn is an index into targets.
GameObject* MovePlayer::nextCheckpoint() const {
    const LevelRow* row = levelRow(levelNumber);
    if (!row || first < 1 || first > row->count) return nullptr;
    return targets[static_cast<std::size_t>(row->checkpoints[static_cast<std::size_t>(first - 1)])];
}

void MovePlayer::onSkipLevel() { unlockNextLevel(engine().settings(), levelNumber); }

void MovePlayer::aimAt(int target) {
    arrow->transform().lookAt(targets[static_cast<std::size_t>(target)]->transform().position(), kUp);
}

// Issued again on every frame of a stage; a second destroy does nothing.
void MovePlayer::destroyTarget(int target) { engine().destroy(targets[static_cast<std::size_t>(target)]); }

void MovePlayer::update() {
    // Once: the bike goes on falling while the game-over sequence runs.
    if (!fallen && gameObject().transform().position().y < fallDepth) {
        fallen = true;
        startRoutine(WaitGameOver());
    }
    const LevelRow* row = levelRow(levelNumber);
    if (!row) return;
    const auto& c = row->checkpoints;
    // A count other than 1, 2 or 3 takes targets 0 to 9 in that order without reading the row, so
    // such a row has to list the same order for nextCheckpoint() to agree with the arrow.
    switch (row->count) {
        case 1: stepCheckpoints({c.data(), 1}); break;
        case 2: ManageCheckPointsTwo(c[0], c[1]); break;
        case 3: ManageCheckPointsThree(c[0], c[1], c[2]); break;
        default: ManageCheckPointsFree(); break;
    }
}

void MovePlayer::ManageCheckPointsTwo(int zero, int one) {
    const int order[] = {zero, one};
    stepCheckpoints(order);
}

void MovePlayer::ManageCheckPointsThree(int zero, int one, int two) {
    const int order[] = {zero, one, two};
    stepCheckpoints(order);
}

void MovePlayer::ManageCheckPointsFree() {
    static constexpr int kAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    stepCheckpoints(kAll);
}

// Stage k (1 to count) points at the k-th checkpoint, the one before it being reached; the stage
// after the last completes the level once.
void MovePlayer::stepCheckpoints(std::span<const int> order) {
    // For the order {4, 7}, stage 1 aims at target 4, stage 2 destroys 4 and aims at 7, and stage
    // 3 destroys 7 and starts the completion.
    const int count = static_cast<int>(order.size());
    if (first >= 1 && first <= count) {
        if (first >= 2) destroyTarget(order[static_cast<std::size_t>(first - 2)]);
        aimAt(order[static_cast<std::size_t>(first - 1)]);
    } else if (first == count + 1) {
        // Moves on to a stage that neither branch matches, so the next update does not start the
        // routine again.
        first = count + 2;
        destroyTarget(order.back());
        startRoutine(WaitLevelComplete());
    }
}

void MovePlayer::onTriggerEnter(GameObject& other) {
    if (other.compareTag("Slide")) {
        startRoutine(WaitforSlow());
        return;
    }
    // Any "Target" volume counts as reaching the current checkpoint.
    if (other.compareTag("Target")) first = first + 1;
}

void MovePlayer::onCollisionEnter(GameObject& other) {
    if (other.compareTag("Finish") || other.compareTag("Water")) startRoutine(WaitGameOver());
}

// ---- outcomes ----

Animator& MovePlayer::riderAnimator() {
    return needOn<Animator>(*player, *this, kName, "player", "Animator");
}

// In FollowPlayer only the car that first sees the outcome switches itself off, so the listed cars
// are all stopped here.
void MovePlayer::stopPolice() {
    for (std::size_t i = 0; i < kStoppedPolice; ++i) {
        GameObject& car = *police[i];
        needOn<NavMeshAgent>(car, *this, kName, "police", "NavMeshAgent").setEnabled(false);
        needOn<BoxCollider>(car, *this, kName, "police", "BoxCollider").setEnabled(false);
    }
}

// The signals are set before the first wait, so pursuers can see the failure while the crash is
// still being shown.
Routine MovePlayer::WaitGameOver() {
    levelCompleted = false;
    levelFailed = true;
    riderAnimator().setEnabled(true);
    for (std::size_t i = 0; i < kBlastModels; ++i) {
        needOn<Animator>(*models[i], *this, kName, "models", "Animator").setBool("Blast", true);
        charred(*models[i]);
    }
    // The crash camera comes on before the main one goes off, so there is no moment with both
    // inactive.
    expCamera->setActive(true);
    crashSound->play();
    mainCamera->setActive(false);
    explosion->setActive(true);
    gamePlayPanel->setActive(false);
    engine().setTimeScale(0.5f);
    stopPolice();
    co_await WaitSeconds{1.0f};

    riderAnimator().setEnabled(false);
    engine().setVolume(0);
    loading->setActive(true);
    co_await WaitSeconds{0.25f};

    AdsController::Instance(engine())->LevelPauseCompletePanel();
    co_await WaitSeconds{1.25f};

    // The panel appears before the loading screen goes, which leaves no gap showing the scene
    // between them.
    gameOverPanel->setActive(true);
    loading->setActive(false);
}

Routine MovePlayer::WaitLevelComplete() {
    levelCompleted = true;
    levelFailed = false;
    expCamera->setActive(true);
    mainCamera->setActive(false);
    gamePlayPanel->setActive(false);
    // Progress is stored ahead of the waits, so it is kept even if the routine does not get to its
    // end.
    unlockNextLevel(engine().settings(), levelNumber);
    stopPolice();
    co_await WaitSeconds{2.0f};

    // The bike stays where it stopped.
    RigidBody* body = gameObject().getComponent<RigidBody>();
    if (!body) throw SceneError(std::string(kName) + " on '" + gameObject().name() + "': the object has no RigidBody");
    body->setKinematic(true);
    co_await WaitSeconds{1.0f};

    engine().setVolume(0);
    loading->setActive(true);
    co_await WaitSeconds{0.25f};

    AdsController::Instance(engine())->LevelPauseCompletePanel();
    co_await WaitSeconds{1.25f};

    levelCompPanel->setActive(true);
    loading->setActive(false);
    engine().log().log("1");
}

// Slows the whole game to 0.3 and, through `slow`, holds the pursuers at speed 0. After the wait
// everything is put back, the main camera again coming on before the other goes off.
Routine MovePlayer::WaitforSlow() {
    expCamera->setActive(true);
    mainCamera->setActive(false);
    engine().setTimeScale(0.3f);
    slow = true;
    co_await WaitSeconds{1.5f};

    slow = false;
    engine().setTimeScale(1);
    mainCamera->setActive(true);
    expCamera->setActive(false);
}

}  // namespace bc
