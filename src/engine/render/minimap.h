#pragma once
// What the minimap and the on-screen pointer show, read from the engine's state without
// drawing anything: the level's footprints, where each map marker lands, which way the
// pointer turns. The window draws this; tests read it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/ui_layout.h"
#include "platform/engine.h"
#include "platform/presentation.h"

namespace bc::render {

// The ground footprint of a solid collider, as world (x, z) corners in order.
struct MapArea {
    glm::vec2 corners[4];
    Color color;
    float top = 0;  // highest world y of the collider
};

// The footprints of the solid box and mesh colliders below `world` (itself included), lowest
// top first so that roofs cover the ground round them. Each takes the colour of an enabled map
// colour on its object, else the main colour of the first mesh on its object or below it;
// colliders with neither are left out.
std::vector<MapArea> mapAreas(const GameObject& world);

// The map's placement on the screen: `centre` (world) at the middle of `rect`, the compass
// bearing `up` (radians clockwise from north) pointing up.
struct MapFrame {
    ui::Rect rect;
    Vec3 centre{0, 0, 0};
    float pixelsPerMetre = 1;

    float up() const { return up_; }
    void turnTo(float bearing);
    glm::vec2 toScreen(Vec3 world) const;

private:
    // The turn's sine and cosine are taken once: every corner of every street goes through it.
    float up_ = 0, upSin_ = 0, upCos_ = 1;
};

// The frame of a minimap laid out in `rect`: round its `follow` object, or its `world`
// object when it follows nothing; turned with the drawn camera when the map turns with the view.
MapFrame mapFrame(const Engine& engine, const UIMinimap& map, const ui::Rect& rect);

struct MapMark {
    const MapMarker* marker = nullptr;
    glm::vec2 at{0, 0};      // pixels
    float heading = 0;       // radians, clockwise from up on the map
    float size = 0;          // pixels
    bool atEdge = false;     // a pinned marker held at the map's edge
};

// The shown markers that fall on the map (pinned ones always), in ascending layer and scene
// order within a layer; `uiScale` turns their sizes into pixels.
std::vector<MapMark> mapMarks(const Engine& engine, const MapFrame& frame, float uiScale);

// The shown map routes (enabled, on active objects) in scene order, and the lines the map draws
// for them: their points in pixels, cut to the map's rectangle. A route that leaves the map and
// comes back is drawn as more than one run; one wholly off the map or with fewer than two points
// has none.
struct MapRouteRun {
    const MapRoute* route = nullptr;
    std::size_t first = 0, count = 0;  // its points in MapRouteLines::points
    float width = 0;                   // pixels
};
struct MapRouteLines {
    std::vector<const MapRoute*> shown;
    std::vector<glm::vec2> points;
    std::vector<MapRouteRun> runs;
};

// Fills `out` (emptied first; its buffers are kept from call to call); `uiScale` turns widths
// into pixels.
void mapRouteLines(const Engine& engine, const MapFrame& frame, float uiScale, MapRouteLines& out);

// The turn of a pointer's arrow in degrees, clockwise from straight up, in (-180, 180]; none
// while the pointer has no live, active direction object.
std::optional<float> pointerAngle(const Engine& engine, const UIPointer& pointer);

}  // namespace bc::render
