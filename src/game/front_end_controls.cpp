#include "game/front_end_controls.h"

#include <memory>

#include "ads/ads_keys.h"
#include "game/GamePlayManager.h"
#include "game/MenuManager.h"
#include "platform/loaded_carriers.h"

namespace bc {

namespace {

using PlayControls = LoadedCarriers<GamePlayManager>;
using Menus = LoadedCarriers<MenuManager>;

// Takes the first raised request of the carriers' components.
template <class C>
bool takeRequest(const Engine& engine, const LoadedCarriers<C>& carriers) {
    C* asking = carriers.first(engine, [](const C& c) { return c.settingsAsked; });
    if (!asking) return false;
    asking->settingsAsked = false;
    return true;
}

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
    c.buttonKeys.settings = {"onSettings"};
    auto carriers = std::make_shared<PlayControls>();
    auto menus = std::make_shared<Menus>();
    c.sceneLoaded.push_back([carriers, menus](const Engine& engine) {
        carriers->find(engine);
        menus->find(engine);
    });
    c.takeSettingsRequest = [carriers, menus](const Engine& engine) {
        return takeRequest(engine, *menus) || takeRequest(engine, *carriers);
    };
    c.inPlay = [carriers](const Engine& engine) { return playControl(engine, *carriers) != nullptr; };
    c.changeCamera = [carriers](Engine& engine) {
        if (GamePlayManager* g = playControl(engine, *carriers)) g->onChangeCamera();
    };
    c.help.push_back({"Pause, resume, back a page", "Esc", "", {}, "the scene's buttons"});
    // The settings screen's switch for the simulated ads: on while "isAdsPlay" holds 0.
    c.switches.push_back({"Simulated ads", storeKeys::isAdsPlay, 0, 1});
}

}  // namespace bc
