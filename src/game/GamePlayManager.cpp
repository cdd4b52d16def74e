/*
 * Sets up the play scene's bike, time scale and volume, then answers its buttons. Pausing stops
 * game time at once and calls the ads controller behind the loading panel. Restart, main menu and
 * next level share one routine that waits, calls for an ad and loads a scene. Mute, bike colour
 * and the levels-panel flag are MenuManager statics, so they outlast every scene load.
 */
#include "game/GamePlayManager.h"

#include "ads/AdsController.h"
#include "game/MenuManager.h"
#include "game/bike_paint.h"
#include "game/shared_state.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace bc {

namespace {
constexpr const char* kName = "GamePlayManager";
constexpr int kViews = 4;
}  // namespace

void GamePlayManager::describe(Fields<GamePlayManager>& f) {
    // onChangeCamera indexes camera with no size check of its own, so the count required here must
    // cover kViews entries.
    f.required("playerBody", &GamePlayManager::playerBody)
        .required("tyreFront", &GamePlayManager::tyreFront)
        .required("tyreRear", &GamePlayManager::tyreRear)
        .required("loading", &GamePlayManager::loading)
        .required("camera", &GamePlayManager::camera, kViews)
        .field("temp", &GamePlayManager::temp)
        .op("onChangeCamera", &GamePlayManager::onChangeCamera)
        .op("onPause", &GamePlayManager::onPause)
        .op("onResume", &GamePlayManager::onResume)
        .op("onRestart", &GamePlayManager::onRestart)
        .op("onMainMenu", &GamePlayManager::onMainMenu)
        .op("onNextLevel", &GamePlayManager::onNextLevel)
        .op("onSettings", &GamePlayManager::onSettings);
}

void GamePlayManager::start() {
    paintBike(playerBody, tyreFront, tyreRear, MenuManager::color, *this, kName);
    temp = 1;
    // Exactly 0, where the menu tests for below 1: a crash's 0.5 is left for the menu.
    if (engine().timeScale() == 0 || !MenuManager::sound) {
        engine().setTimeScale(1);
        engine().setVolume(1);
    }
}

void GamePlayManager::onChangeCamera() {
    // With temp at 4, only camera[3] stays on and temp wraps to 1. A value outside 1 to 4 would
    // match no view and switch them all off.
    if (temp < 1 || temp > kViews) return;
    for (int v = 0; v < kViews; ++v)
        camera[static_cast<std::size_t>(v)]->setActive(v == temp - 1);
    temp = temp == kViews ? 1 : temp + 1;
}

void GamePlayManager::onPause() {
    engine().setTimeScale(0);
    engine().setVolume(0);
    startRoutine(Pause_Ads());
}

void GamePlayManager::onResume() {
    engine().setTimeScale(1);
    // onPause silences the game for everyone, so the volume comes back only if the player has not
    // muted it.
    if (!MenuManager::sound) engine().setVolume(1);
}

void GamePlayManager::onRestart() {
    // An unmuted game goes quiet for the ad; start() in the next scene sees sound still false and
    // restores the volume.
    if (!MenuManager::sound) engine().setVolume(0);
    startRoutine(Home_Next_Ads(sceneNames::GamePlay));
}

void GamePlayManager::onMainMenu() {
    if (!MenuManager::sound) engine().setVolume(0);
    MenuManager::activeLevelsPanel = false;
    startRoutine(Home_Next_Ads(sceneNames::MainMenu));
}

void GamePlayManager::onNextLevel() {
    SettingsStore& store = engine().settings();
    store.setInt(storeKeys::LevelNumber, store.getInt(storeKeys::LevelNumber) + 1);
    if (!MenuManager::sound) engine().setVolume(0);
    MenuManager::activeLevelsPanel = true;
    startRoutine(Home_Next_Ads(sceneNames::GamePlay));
}

// Real-time waits: game time is frozen while paused.
Routine GamePlayManager::Pause_Ads() {
    loading->setActive(true);
    co_await WaitRealSeconds{0.5f};
    AdsController::Instance(engine())->LevelPauseCompletePanel();
    co_await WaitRealSeconds{1.5f};
    loading->setActive(false);
}

Routine GamePlayManager::Home_Next_Ads(std::string scene) {
    // WaitSeconds counts game time, so when leaving from the pause panel the first wait would
    // never end with the scale still 0.
    engine().setTimeScale(1);
    co_await WaitSeconds{0.5f};
    AdsController::Instance(engine())->ShowInterstitial();
    co_await WaitSeconds{2.0f};
    engine().loadSceneAsync(scene);
}

}  // namespace bc
