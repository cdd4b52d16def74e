/*
 * Draws two HUD elements into an ImGui draw list and tells the caller whether the element was one
 * of them. The minimap is built in layers, later ones covering earlier ones: background, level
 * footprints, routes, marks, then the border. Footprints are cached by the world object's id,
 * while routes and marks are worked out again on each draw. The pointer is a single arrow turned
 * to an angle the engine supplies. Both place their arrow corners through one shared rotation
 * helper.
 */
#include "frontends/window/hud_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "frontends/window/im_color.h"

namespace bc {

namespace {

ImU32 opaque(const Color& c) { return toImColor({c.r, c.g, c.b, 1}); }

// A point `along` the heading and `across` it (to its right), from `at`; screen y runs down.
ImVec2 turned(glm::vec2 at, float heading, float along, float across) {
    const float s = std::sin(heading), c = std::cos(heading);
    return {at.x + along * s + across * c, at.y - along * c + across * s};
}

const ImU32 kOutline = IM_COL32(10, 12, 18, 230);

void mark(ImDrawList* list, const render::MapMark& m) {
    const float r = m.size / 2;
    const ImU32 fill = opaque(m.marker->color);
    const std::string& shape = m.marker->shape;
    const ImVec2 at(m.at.x, m.at.y);
    if (shape == "arrow") {
        const ImVec2 tip = turned(m.at, m.heading, r * 1.2f, 0), left = turned(m.at, m.heading, -r * 0.8f, -r * 0.85f),
                     notch = turned(m.at, m.heading, -r * 0.35f, 0), right = turned(m.at, m.heading, -r * 0.8f, r * 0.85f);
        // The notch makes the arrow concave, which ImGui's convex fills do not handle, so it is
        // split into two triangles along the line from tip to notch.
        list->AddTriangleFilled(tip, right, notch, fill);
        list->AddTriangleFilled(tip, notch, left, fill);
        const ImVec2 outline[4] = {tip, right, notch, left};
        list->AddPolyline(outline, 4, kOutline, ImDrawFlags_Closed, std::max(1.0f, r * 0.15f));
    } else if (shape == "square") {
        list->AddRectFilled(ImVec2(at.x - r, at.y - r), ImVec2(at.x + r, at.y + r), fill);
        list->AddRect(ImVec2(at.x - r, at.y - r), ImVec2(at.x + r, at.y + r), kOutline, 0, 0, std::max(1.0f, r * 0.2f));
    } else {
        list->AddCircleFilled(at, r, fill, 16);
        list->AddCircle(at, r, kOutline, 16, std::max(1.0f, r * 0.2f));
    }
    // One held at the edge gets a ring, so that it reads as "further this way".
    if (m.atEdge) list->AddCircle(at, r * 1.6f, fill, 20, std::max(1.0f, r * 0.2f));
}

// A route's runs as lines with a dark edge, round at the bends so that thick corners do not notch.
void route(ImDrawList* list, const render::MapRouteLines& lines) {
    auto stroke = [&](const render::MapRouteRun& run, ImU32 colour, float w) {
        const glm::vec2* p = lines.points.data() + run.first;
        // Starting at 1 means a run of no points or one point draws nothing. Discs go on inner
        // points only, so the two ends stay flat.
        for (std::size_t i = 1; i < run.count; ++i) {
            list->AddLine(ImVec2(p[i - 1].x, p[i - 1].y), ImVec2(p[i].x, p[i].y), colour, w);
            if (i + 1 < run.count) list->AddCircleFilled(ImVec2(p[i].x, p[i].y), w / 2, colour, 12);
        }
    };
    // All dark edges go down before any colour, so one run's edge cannot cut across another's
    // fill. A width of 4 gets an edge stroke of 6, leaving 1 visible on each side.
    for (const render::MapRouteRun& run : lines.runs) {
        const float w = std::max(1.0f, run.width);
        stroke(run, kOutline, w + 2 * std::max(1.0f, w * 0.25f));
    }
    for (const render::MapRouteRun& run : lines.runs) stroke(run, opaque(run.route->color), std::max(1.0f, run.width));
}

}  // namespace

bool HudDraw::draw(ImDrawList* list, const Engine& engine, const UIElement& e, const ui::Rect& r, float uiScale) {
    if (const auto* m = dynamic_cast<const UIMinimap*>(&e)) {
        minimap(list, engine, *m, r, uiScale);
        return true;
    }
    if (const auto* p = dynamic_cast<const UIPointer*>(&e)) {
        pointer(list, engine, *p, r, uiScale);
        return true;
    }
    return false;
}

void HudDraw::minimap(ImDrawList* list, const Engine& engine, const UIMinimap& m, const ui::Rect& r, float uiScale) {
    const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
    const float round = std::min(r.w, r.h) * 0.06f;
    list->AddRectFilled(a, b, toImColor(m.color), round);
    // With no world the old footprints stay cached, and the check before the drawing loop keeps
    // them off the map.
    if (m.world && m.world->id() != areasOf_) {
        areasOf_ = m.world->id();
        areas_ = render::mapAreas(*m.world);
    }
    const render::MapFrame frame = render::mapFrame(engine, m, r);
    list->PushClipRect(a, b, true);
    if (m.world && m.world->alive()) {
        for (const render::MapArea& area : areas_) {
            ImVec2 q[4];
            glm::vec2 lo{1e30f}, hi{-1e30f};
            for (int i = 0; i < 4; ++i) {
                // A corner's second coordinate is the world's z; footprints are projected at
                // height 0.
                const glm::vec2 p = frame.toScreen({area.corners[i].x, 0, area.corners[i].y});
                q[i] = ImVec2(p.x, p.y);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // The clip leaves the rest unseen, but the software renderer would still set it up.
            if (hi.x < a.x || hi.y < a.y || lo.x > b.x || lo.y > b.y) continue;
            list->AddQuadFilled(q[0], q[1], q[2], q[3], opaque(area.color));
        }
    }
    // Refills routes_, which the next two lines read, so it must run first.
    render::mapRouteLines(engine, frame, uiScale, routes_);
    for (const MapRoute* shown : routes_.shown) shown->drawn();
    route(list, routes_);
    for (const render::MapMark& mk : render::mapMarks(engine, frame, uiScale)) mark(list, mk);
    list->PopClipRect();
    // Drawn after the clip is popped, so that the clip cannot shave the border's outer part.
    list->AddRect(a, b, IM_COL32(255, 255, 255, 170), round, 0, std::max(1.0f, 2 * uiScale));
}

void HudDraw::pointer(ImDrawList* list, const Engine& engine, const UIPointer& p, const ui::Rect& r, float uiScale) {
    const std::optional<float> angle = render::pointerAngle(engine, p);
    // Without an angle nothing is drawn, yet draw() still returns true, since the element was a
    // pointer.
    if (!angle) return;
    const float heading = *angle * 3.14159265f / 180.0f;
    const glm::vec2 c(r.x + r.w / 2, r.y + r.h / 2);
    // Every corner lies within k of the centre, so the filled arrow stays inside the element at
    // any heading. In a 100 by 60 element k is 30 and the tip is 28.5 ahead.
    const float k = 0.5f * std::min(r.w, r.h);
    // A flat arrow: a head over a shaft, its middle on the element's centre.
    const ImVec2 tip = turned(c, heading, k * 0.95f, 0), headL = turned(c, heading, k * 0.1f, -k * 0.62f),
                 headR = turned(c, heading, k * 0.1f, k * 0.62f), neckL = turned(c, heading, k * 0.1f, -k * 0.26f),
                 neckR = turned(c, heading, k * 0.1f, k * 0.26f), tailL = turned(c, heading, -k * 0.9f, -k * 0.26f),
                 tailR = turned(c, heading, -k * 0.9f, k * 0.26f);
    const ImU32 fill = opaque(p.color);
    list->AddTriangleFilled(tip, headR, headL, fill);
    list->AddQuadFilled(neckL, neckR, tailR, tailL, fill);
    // The corners must follow the arrow's rim in order, or the closed line would cross itself.
    const ImVec2 outline[7] = {tip, headR, neckR, tailR, tailL, neckL, headL};
    list->AddPolyline(outline, 7, kOutline, ImDrawFlags_Closed, std::max(1.5f, 3 * uiScale));
}

}  // namespace bc
