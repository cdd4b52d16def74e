/*
 * Keeps a pointer to the scene's mission between scene loads and checks by object id that it still
 * exists before handing it out.
 */
#include "app/mission_view.h"

#include "missions/MovePlayer.h"

namespace bc {

MissionView::MissionView(EngineLoop& engine) : engine_(engine) {
    resolve();
    // The listener keeps this, so the view has to live as long as the engine may load scenes.
    engine.addSceneLoadedListener([this](const std::string&) { resolve(); });
}

void MissionView::resolve() {
    mission_ = engine_.findObjectOfType<MovePlayer>(false);
    id_ = mission_ ? mission_->gameObject().id() : 0;
}

const MovePlayer* MissionView::mission() const {
    // Its object's id outlives the object: a destroyed mission reads as none.
    return mission_ && engine_.find(id_) ? mission_ : nullptr;
}

std::string outcomeOf(const MovePlayer* mp) {
    if (!mp) return {};
    // Tested first, so "complete" wins if both panels show.
    if (mp->levelCompPanel && mp->levelCompPanel->activeSelf()) return "complete";
    if (mp->gameOverPanel && mp->gameOverPanel->activeSelf()) return "gameover";
    return {};
}

}  // namespace bc
