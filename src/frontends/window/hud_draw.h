#pragma once
// Draws the minimap and the on-screen pointer with Dear ImGui, from what the engine's
// minimap view says they show.
#include <vector>

#include "engine/render/minimap.h"

struct ImDrawList;

namespace bc {

class HudDraw {
public:
    // Draws the element when it is a minimap or a pointer; false for any other element.
    bool draw(ImDrawList* list, const Engine& engine, const UIElement& e, const ui::Rect& r, float uiScale);

private:
    void minimap(ImDrawList* list, const Engine& engine, const UIMinimap& m, const ui::Rect& r, float uiScale);
    void pointer(ImDrawList* list, const Engine& engine, const UIPointer& p, const ui::Rect& r, float uiScale);

    // The level does not move: its footprints are read once for each world object.
    ObjectId areasOf_ = 0;
    std::vector<render::MapArea> areas_;
    render::MapRouteLines routes_;  // kept from frame to frame, so that drawing allocates nothing
};

}  // namespace bc
