// What the window asks of the game is bound when each scene loads and follows objects as they
// switch on and off: play lasts while the play controller is active, the menu has neither it
// nor a bike camera, and a new scene replaces what the old one held.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "frontends/headless/headless_game.h"
#include "frontends/window/scene_bindings.h"
#include "game/GamePlayManager.h"
#include "game/shared_state.h"
#include "kit/BikeCamera.h"

namespace bc {
namespace {

TEST(SceneBindings, FollowEachLoadAndTheControllersActiveState) {
    const GameEntry entry = gameEntry();
    HeadlessGame game(entry, {"", true});
    EngineLoop& e = game.engine();
    SceneBindings scene(e, entry.controls);
    EXPECT_FALSE(scene.inPlay());
    EXPECT_FALSE(scene.driving());
    EXPECT_EQ(scene.dashboard(), nullptr);

    struct Step {
        const char* name;
        int level;                // 0: the menu
        bool controllerActive;
        bool inPlay, camera, changesCamera;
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
        EXPECT_EQ(scene.driving(), s.camera);
        const BikeCamera* camera = e.findObjectOfType<BikeCamera>();
        EXPECT_EQ(scene.dashboard(), s.camera && camera->bike ? &camera->dashboard : nullptr);
        const GamePlayManager* play = e.findObjectOfType<GamePlayManager>(false);
        const int before = play ? play->temp : 0;
        scene.changeCamera();
        EXPECT_EQ(play && play->temp != before, s.changesCamera);
    }
}

}  // namespace
}  // namespace bc
