#pragma once
// The real game headless (every system, the committed scenes) with settings in memory, and
// an optional autopilot.
#include <functional>
#include <string>

#include "app/autopilot/autopilot.h"
#include "app/register_all.h"
#include "bike/BikeControl.h"
#include "frontends/headless/headless_game.h"
#include "game/MenuManager.h"
#include "missions/MovePlayer.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/settings.h"

namespace bc::test {

struct World {
    static constexpr float kDt = 1.0f / 60.0f;

    // Each world is a fresh launch: the process-wide flags go back to their defaults.
    explicit World(StartOptions options = {"", true}) : game(gameEntry(), options), engine(game.engine()), input(game.input()) {
        MovePlayer::levelCompleted = MovePlayer::levelFailed = MovePlayer::slow = false;
        MenuManager::sound = MenuManager::activeLevelsPanel = false;
        MenuManager::color = {};
    }

    void startLevel(int level) { game.startLevel(level); }
    void withAutopilot() { game.ride(pilot); }
    void frame() {
        game.loop().frame(kDt);
        realSeconds += kDt;
    }
    // Frames until `done` holds or `seconds` of real time have passed; whether it held.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (double end = realSeconds + seconds; realSeconds < end;) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    void runFor(double seconds) { runUntil([] { return false; }, seconds); }

    // The scene's mission controller (found once a scene: a search walks every object).
    MovePlayer* findMission() {
        GameObject* o = engine.find(missionId);
        if (MovePlayer* m = o ? o->getComponent<MovePlayer>() : nullptr) return m;
        MovePlayer* m = engine.findObjectOfType<MovePlayer>(false);
        missionId = m ? m->gameObject().id() : 0;
        return m;
    }
    MovePlayer& mission() { return *findMission(); }
    BikeControl& bike() { return *mission().gameObject().getComponent<BikeControl>(); }
    GameObject& bikeObject() { return bike().gameObject(); }
    GameObject& object(const std::string& name) {
        GameObject* o = engine.findByName(name);
        if (!o) throw std::runtime_error("no object '" + name + "' in the scene");
        return *o;
    }
    // As the runner reports it: the outcome panel that shows.
    std::string outcome() {
        MovePlayer* m = findMission();
        if (!m) return {};
        if (m->levelCompPanel && m->levelCompPanel->activeSelf()) return "complete";
        if (m->gameOverPanel && m->gameOverPanel->activeSelf()) return "gameover";
        return {};
    }

    HeadlessGame game;
    EngineLoop& engine;
    ScriptedInput& input;
    Autopilot pilot;
    ObjectId missionId = 0;
    double realSeconds = 0;
};

// Whether `p` lies inside the box collider of `o`, grown by `margin`.
bool insideBox(const GameObject& o, Vec3 p, float margin = 0);

}  // namespace bc::test
