/*
 * Brings the component types of the engine and the game into the registry and bundles what a front
 * end needs to start the game. Scenes can be loaded only after the registration.
 */
#include "app/register_all.h"

#include "ads/register.h"
#include "behaviours/register.h"
#include "bike/register.h"
#include "engine/core/register_components.h"
#include "engine/physics/register.h"
#include "game/front_end_controls.h"
#include "game/register.h"
#include "game/shared_state.h"
#include "kit/kit_controls.h"
#include "kit/register.h"
#include "missions/register.h"
#include "platform/settings.h"

namespace bc {

void registerAllComponents() {
    // A static local is initialised once, even with several threads, so repeated calls do not
    // register the types again.
    static const bool done = [] {
        registerEngineComponents();
        registerPhysicsComponents();
        registerBikeComponents();
        registerKitComponents();
        registerGameFlowComponents();
        registerMissionComponents();
        registerAdsComponents();
        registerBehaviourComponents();
        return true;
    }();
    (void)done;
}

GameEntry gameEntry() {
    GameEntry game;
    game.registerComponents = registerAllComponents;
    game.startLevel = [](EngineLoop& engine, int n) {
        // Stored before the load, so that the key already holds n while the scene is being set up.
        engine.settings().setInt(storeKeys::LevelNumber, n);
        engine.loadSceneNow(sceneNames::GamePlay);
    };
    addKitControls(game.controls);
    addGameControls(game.controls);
    return game;
}

}  // namespace bc
