#pragma once
// Helpers for the game-flow and mission tests: a throwaway asset folder, timing, flag reset.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/GamePlayManager.h"
#include "game/MenuManager.h"
#include "platform/engine.h"
#include "platform/presentation.h"
#include "support/headless_engine.h"

namespace bc::test {

// An asset folder of the given scenes plus the game's real AdsController template; the
// engine loads scenes by name from here once pointed at it.
class TempAssets {
public:
    TempAssets() {
        static int made = 0;
        dir = (std::filesystem::temp_directory_path() /
               ("bc-flow-" + std::to_string(::getpid()) + "-" + std::to_string(++made)))
                  .string();
        std::filesystem::create_directories(dir + "/scenes");
        std::filesystem::create_directories(dir + "/templates");
        std::filesystem::copy_file(std::string(BC_SOURCE_DIR) + "/assets/templates/AdsController.json",
                                   dir + "/templates/AdsController.json");
    }
    ~TempAssets() { std::filesystem::remove_all(dir); }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // `file` as the engine names it: "game-play" for "Game Play".
    void addScene(const std::string& file, const std::string& json) const {
        std::ofstream(dir + "/scenes/" + file + ".json") << json;
    }
    void copySceneFrom(const std::string& path) const {
        std::filesystem::copy_file(path, dir + "/scenes/" + std::filesystem::path(path).filename().string());
    }
    void use(HeadlessEngine& e) const { e->parts().assetDir = dir; }

    std::string dir;
};

// A scene with nothing in it but its name.
inline std::string emptyScene(const std::string& name) {
    return R"({"name": ")" + name + R"(", "objects": []})";
}

// Real seconds, frame by frame, until `done` holds after a frame; -1 if not within `limit`.
inline double secondsUntil(HeadlessEngine& e, const std::function<bool()>& done, double limit,
                           float dt = 1.0f / 60.0f) {
    const double t0 = e->time().realtimeSinceStartup;
    while (e->time().realtimeSinceStartup - t0 < limit) {
        e.run(1, dt);
        if (done()) return e->time().realtimeSinceStartup - t0;
    }
    return -1;
}

inline constexpr double kFrame = 1.0 / 60.0;

// Which of the objects are active, in order.
inline std::vector<bool> activeStates(const std::vector<GameObject*>& objects) {
    std::vector<bool> out;
    for (GameObject* o : objects) out.push_back(o->activeSelf());
    return out;
}

// An object with a mesh of `materials` plain materials, as the bikes' body and tyres.
inline GameObject& meshObject(Engine& e, const std::string& name, std::size_t materials = 3) {
    GameObject& o = e.createObject(name);
    o.addComponent<MeshRenderer>().materials.assign(materials, Material{});
    return o;
}

// Every reference a test leaves empty names a fresh object (meshes for the bike's paint), and
// the cover list is filled up to the scenes' minimum: the controllers check them before they run.
inline void completeReferences(Engine& e, MenuManager& m) {
    for (GameObject** o : {&m.levelsPanel, &m.loadingPanel, &m.gamePlayPanel, &m.gameModePanel, &m.soundBtn, &m.PP})
        if (!*o) *o = &e.createObject("filler");
    for (GameObject** o : {&m.playerBody, &m.tyreFront, &m.tyreRear})
        if (!*o) *o = &meshObject(e, "filler");
    while (m.levels.size() < static_cast<std::size_t>(MenuManager::kCovers)) m.levels.push_back(&e.createObject("cover"));
}
inline void completeReferences(Engine& e, GamePlayManager& g) {
    if (!g.loading) g.loading = &e.createObject("filler");
    for (GameObject** o : {&g.playerBody, &g.tyreFront, &g.tyreRear})
        if (!*o) *o = &meshObject(e, "filler");
    while (g.camera.size() < 4) g.camera.push_back(&e.createObject("view"));  // the four views
}

// The menu's process-wide flags as a fresh launch has them.
inline void resetMenuFlags() {
    MenuManager::sound = false;
    MenuManager::activeLevelsPanel = false;
    MenuManager::color = Color{0, 0, 0, 0};
}

}  // namespace bc::test
