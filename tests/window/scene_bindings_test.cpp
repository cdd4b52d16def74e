// What the window looks up in the scene is found when the scene loads and followed as objects
// switch on and off: play lasts while the play controller is active, the menu has neither it
// nor a bike camera, and a new scene replaces what the old one held.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "frontends/headless/headless_game.h"
#include "frontends/window/scene_bindings.h"
#include "game/shared_state.h"
#include "kit/BikeCamera.h"

namespace bc {
namespace {

TEST(SceneBindings, FollowEachLoadAndTheControllersActiveState) {
    HeadlessGame game(gameEntry(), {"", true});
    EngineLoop& e = game.engine();
    SceneBindings scene(e);
    EXPECT_FALSE(scene.inPlay());
    EXPECT_EQ(scene.bikeCamera(), nullptr);

    struct Step {
        const char* name;
        int level;                // 0: the menu
        bool controllerActive;
        bool inPlay, camera, callsPause;
    };
    const Step steps[] = {
        {"level 1", 1, true, true, true, true},
        {"controller off", 1, false, false, true, false},
        {"menu", 0, true, false, false, false},
        {"level 2", 2, true, true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.level == 0) e.loadSceneNow(sceneNames::MainMenu);
        else if (s.controllerActive) game.startLevel(s.level);
        if (GameObject* manager = e.findByName("GamePlayManager")) manager->setActive(s.controllerActive);
        EXPECT_EQ(scene.inPlay(), s.inPlay);
        EXPECT_EQ(scene.bikeCamera() != nullptr, s.camera);
        if (s.camera) EXPECT_EQ(scene.bikeCamera(), e.findObjectOfType<BikeCamera>());
        EXPECT_EQ(scene.callPlay("onPause"), s.callsPause);
        EXPECT_FALSE(scene.callPlay("noSuchOperation"));
        if (s.callsPause) EXPECT_EQ(e.timeScale(), 0.0f);
        e.setTimeScale(1);
    }
}

}  // namespace
}  // namespace bc
