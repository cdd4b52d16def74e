#pragma once
// A scene on its way in: the engine's own record of a load, between its steps.
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine_loop.h"
#include "engine/scene/scene_loader.h"

namespace bc {

struct EngineLoop::SceneLoad {
    std::future<PreparedScene> reading;  // while the files are read on another thread
    std::optional<PreparedScene> prepared;
    std::unique_ptr<SceneLoader> loader;  // once the old scene has gone
    bool built = false;                   // every object made and its fields read
    std::vector<GameObject*> created;     // then woken, in order, from `woken` on
    std::size_t woken = 0;

    float progress() const {
        if (!loader) return 0;
        if (!built) return 0.9f * loader->buildProgress();
        return 0.9f + 0.1f * static_cast<float>(woken) / static_cast<float>(std::max<std::size_t>(created.size(), 1));
    }
};

}  // namespace bc
