#include "game/front_end_controls.h"

#include <memory>

#include "game/GamePlayManager.h"
#include "platform/loaded_carriers.h"

namespace bc {

namespace {

using PlayControls = LoadedCarriers<GamePlayManager>;

// The play controller while it is active and enabled: the game is in play.
GamePlayManager* playControl(const Engine& engine, const PlayControls& carriers) {
    return carriers.first(engine, [](const GamePlayManager& g) { return g.enabled(); });
}

}  // namespace

void addGameControls(FrontEndControls& c) {
    // P and Start: the pause button, or the pause panel's resume button; Esc in a ride pauses
    // (elsewhere it presses the front panel's way back); the window losing focus pauses only.
    c.buttonKeys.pause = {"onPause", "onResume"};
    c.buttonKeys.escape = {"onPause"};
    c.buttonKeys.focusLoss = {"onPause"};
    c.buttonKeys.camera = {"onChangeCamera"};
    auto carriers = std::make_shared<PlayControls>();
    c.sceneLoaded.push_back([carriers](const Engine& engine) { carriers->find(engine); });
    c.inPlay = [carriers](const Engine& engine) { return playControl(engine, *carriers) != nullptr; };
    c.changeCamera = [carriers](Engine& engine) {
        if (GamePlayManager* g = playControl(engine, *carriers)) g->onChangeCamera();
    };
    c.help.push_back({"Pause, resume", "P, Esc", "Start", {}, "the scene's buttons"});
}

}  // namespace bc
