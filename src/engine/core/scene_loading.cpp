#include "engine/core/scene_load.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/core/engine_parts.h"
#include "engine/core/system.h"

namespace bc {

void EngineLoop::loadSceneNow(const std::string& name) { loadScene(scenePath(name)); }

void EngineLoop::loadSceneFile(const std::string& path) { loadScene(path); }

void EngineLoop::loadScene(const std::string& path) {
    // The scenes come in the order they were asked for.
    if (load_) {
        std::unique_ptr<SceneLoad> before = std::move(load_);
        while (!stepLoad(*before, SIZE_MAX)) {
        }
    }
    auto load = std::make_unique<SceneLoad>();
    if (!loadInBackground_) {
        // The files are read before the old scene goes, so that a bad file leaves it alone.
        load->prepared = prepareScene(path, parts_->assetDir);
        while (!stepLoad(*load, SIZE_MAX)) {
        }
        return;
    }
    load->reading = std::async(std::launch::async, [path, dir = parts_->assetDir, hook = prepareHook_] {
        if (hook) hook();
        return prepareScene(path, dir);
    });
    load_ = std::move(load);
}

bool EngineLoop::stepLoad(SceneLoad& l, std::size_t budget) {
    if (!l.loader) {
        if (l.reading.valid()) {
            if (budget != SIZE_MAX && l.reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
            l.prepared = l.reading.get();  // a file that could not be read throws here
        }
        l.loader = std::make_unique<SceneLoader>(*this);
        unloadScene();
        sceneName_.clear();
        ++loadingDepth_;
        try {
            l.loader->beginBuild(*l.prepared);
        } catch (...) {
            --loadingDepth_;
            throw;
        }
        if (budget != SIZE_MAX) return false;
    }
    if (!l.built) {
        try {
            l.built = l.loader->buildStep(budget);
        } catch (...) {
            --loadingDepth_;
            // A half-built scene is worse than none: take back what was made.
            for (GameObject* o : l.loader->created()) destroy(o);
            destroyMarked();
            throw;
        }
        if (!l.built) return false;
        --loadingDepth_;
        sceneName_ = l.loader->sceneName();
        time_.timeSinceLevelLoad = 0;
        l.created = l.loader->created();
        if (budget != SIZE_MAX) return false;
    }
    const std::size_t end = std::min(l.created.size(), l.woken + std::min(budget, l.created.size()));
    for (; l.woken < end; ++l.woken)
        if (GameObject* o = l.created[l.woken]; !o->transform_.parent_) runAwake(*o);
    if (l.woken < l.created.size()) return false;
    for (auto& s : systems_) s->sceneLoaded(*this);
    for (auto& f : sceneLoaded_) f(sceneName_);
    return true;
}

}  // namespace bc
