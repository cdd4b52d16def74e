/*
 * Takes a snapshot of the mission, play controls, menu and ads as one JSON object. The controllers
 * are looked up afresh on each call, and one that the scene lacks yields null values or no entries
 * instead of an error. The panels share one flat "objects" map, while the flags are static and can
 * be read in any scene. Reading the ads empties their record, so two traces of the same moment
 * differ there.
 */
#include "app/mission_trace.h"

#include "ads/AdsController.h"
#include "game/GamePlayManager.h"
#include "game/MenuManager.h"
#include "missions/FollowPlayer.h"
#include "missions/MovePlayer.h"

namespace bc {

namespace {
using nlohmann::json;

// Null means that the field points to no object, which a reader can tell from false, an object
// that is switched off.
json activeState(const GameObject* o) { return o ? json(o->activeSelf()) : json(nullptr); }

json colorJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
}  // namespace

json missionTrace(Engine& engine) {
    json out;
    json objects = json::object();
    MovePlayer* mp = engine.findObjectOfType<MovePlayer>(false);
    out["levelNumber"] = mp ? json(mp->level()) : json(nullptr);
    out["first"] = mp ? json(mp->stage()) : json(nullptr);
    if (mp) {
        objects["gamePlayPanel"] = activeState(mp->gamePlayPanel);
        objects["gameOverPanel"] = activeState(mp->gameOverPanel);
        objects["levelCompPanel"] = activeState(mp->levelCompPanel);
        objects["explosion"] = activeState(mp->explosion);
        objects["expCamera"] = activeState(mp->expCamera);
        objects["mainCamera"] = activeState(mp->mainCamera);
        objects["loading"] = activeState(mp->loading);
    }
    GamePlayManager* gpm = engine.findObjectOfType<GamePlayManager>(false);
    out["temp"] = gpm ? json(gpm->temp) : json(nullptr);
    if (gpm) {
        json views = json::array();
        for (const GameObject* v : gpm->camera) views.push_back(activeState(v));
        objects["camera"] = views;
        // The play controls' loading cover is a field of its own, apart from MovePlayer's.
        objects["GamePlayManager.loading"] = activeState(gpm->loading);
    }
    if (MenuManager* menu = engine.findObjectOfType<MenuManager>(false)) {
        objects["levelsPanel"] = activeState(menu->levelsPanel);
        objects["loadingPanel"] = activeState(menu->loadingPanel);
        // Carries the class name because MovePlayer has a field of the same name; the bare key
        // would overwrite that one's state in a scene with both.
        objects["MenuManager.gamePlayPanel"] = activeState(menu->gamePlayPanel);
        objects["gameModePanel"] = activeState(menu->gameModePanel);
        objects["soundBtn"] = activeState(menu->soundBtn);
        objects["PP"] = activeState(menu->PP);
    }
    out["objects"] = objects;
    out["flags"] = {
        {"sound", MenuManager::sound},
        {"activeLevelsPanel", MenuManager::activeLevelsPanel},
        {"color", colorJson(MenuManager::color)},
        {"levelCompleted", MovePlayer::levelCompleted},
        {"levelFailed", MovePlayer::levelFailed},
        {"slow", MovePlayer::slow},
        {"flag", FollowPlayer::steering()},
    };
    json ads = json::array();
    // A trace must not make a controller.
    if (AdsController* c = AdsController::Recorded(engine))
        for (auto& call : c->takeCalls()) ads.push_back(call);
    out["ads"] = ads;
    return out;
}

}  // namespace bc
