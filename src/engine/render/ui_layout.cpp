/*
 * Turns the reference-unit positions of UI elements into pixel rectangles and answers what a click
 * lands on. Drawing order comes from one sorted list of the active, enabled elements, back to
 * front. Hit tests and button searches walk that same list from its end, so that what is drawn in
 * front is also met first. Nothing is cached: each query gathers and sorts the elements again from
 * the engine's present state.
 */
#include "engine/render/ui_layout.h"

#include <algorithm>
#include <stdexcept>

namespace bc::ui {

// The smaller ratio wins, so the whole reference layout fits: 1024 x 768 gives min(0.8, 1.07) =
// 0.8.
float scaleFor(float screenW, float screenH) {
    return std::min(screenW / kReferenceWidth, screenH / kReferenceHeight);
}

namespace {

// The anchor as fractions of the screen (and of the element, for its matching point).
bool anchorFractions(const std::string& a, float& fx, float& fy) {
    struct Entry { const char* name; float fx, fy; };
    static constexpr Entry kAnchors[] = {
        {"top-left", 0, 0},   {"top", 0.5f, 0},      {"top-right", 1, 0},
        {"left", 0, 0.5f},    {"center", 0.5f, 0.5f}, {"right", 1, 0.5f},
        {"bottom-left", 0, 1}, {"bottom", 0.5f, 1},   {"bottom-right", 1, 1},
    };
    for (const Entry& e : kAnchors)
        if (a == e.name) { fx = e.fx; fy = e.fy; return true; }
    return false;
}

}  // namespace

Rect place(const std::string& anchor, float x, float y, float width, float height, float screenW, float screenH) {
    float fx = 0, fy = 0;
    if (!anchorFractions(anchor, fx, fy)) throw std::invalid_argument("unknown anchor");
    const float s = scaleFor(screenW, screenH);
    // Offsets point away from the anchor's edge, into the screen.
    const float dx = fx == 1 ? -1.0f : 1.0f, dy = fy == 1 ? -1.0f : 1.0f;
    // This is the centre, not the corner. On 1920 x 1080 (s = 1.5), "top-right" with x 100, y 50
    // and size 200 x 40 has its centre at (1770, 75), so the rectangle starts at (1620, 45) and
    // measures 300 x 60.
    const float cx = fx * screenW + dx * x * s, cy = fy * screenH + dy * y * s;
    return {cx - width * s / 2, cy - height * s / 2, width * s, height * s};
}

Rect layout(const UIElement& e, float screenW, float screenH) {
    const float s = scaleFor(screenW, screenH);
    // Here x and y are margins kept on both sides, and width and height are ignored. A margin of
    // 20 at scale 1.5 on a 1920 wide screen leaves 1860 pixels. Margins wider than the screen give
    // size 0, which contains no point.
    if (e.anchor == "stretch")
        return {e.x * s, e.y * s, std::max(0.0f, screenW - 2 * e.x * s), std::max(0.0f, screenH - 2 * e.y * s)};
    float fx = 0, fy = 0;
    // Tested here although place() tests it again, because place() has no object to name in its
    // message.
    if (!anchorFractions(e.anchor, fx, fy))
        throw std::invalid_argument("object '" + e.gameObject().name() + "': UI anchor '" + e.anchor +
                                    "' is none of center, top-left, top, top-right, left, right, bottom-left, "
                                    "bottom, bottom-right, stretch");
    return place(e.anchor, e.x, e.y, e.width, e.height, screenW, screenH);
}

int effectiveLayer(const UIElement& e) {
    int layer = e.layer;
    // The walk goes up to the root, so a layer 1 button inside a layer 5 panel counts as 5 even
    // with plain objects in between.
    for (const GameObject* p = e.gameObject().transform().parent(); p; p = p->transform().parent())
        for (const UIElement* u : p->getComponents<UIElement>()) layer = std::max(layer, u->layer);
    return layer;
}

std::vector<UIElement*> visibleElements(const Engine& engine) {
    std::vector<UIElement*> out;
    for (GameObject* o : engine.objectsWith<UIElement>()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        o->eachComponent<UIElement>([&](UIElement& e) {
            if (e.enabled()) out.push_back(&e);
        });
    }
    std::vector<std::pair<int, UIElement*>> keyed;
    for (UIElement* e : out) keyed.emplace_back(effectiveLayer(*e), e);
    // The sort must be stable: elements of equal layer keep the order they were gathered in, which
    // puts a child after its panel when both end up on the same layer.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
    return out;
}

UIButton* buttonAt(const Engine& engine, float px, float py, float screenW, float screenH) {
    const auto elements = visibleElements(engine);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!layout(**it, screenW, screenH).contains(px, py)) continue;
        // A panel in front covers what lies behind it.
        auto* b = dynamic_cast<UIButton*>(*it);
        // A button that is not interactable still stops the search, so a click on it does not fall
        // through to one behind.
        if (b) return b->interactable ? b : nullptr;
        // A panel of alpha 0.05 or less lets the click through, as do elements that are neither
        // button nor panel.
        if (dynamic_cast<UIPanel*>(*it) && (*it)->color.a > 0.05f) return nullptr;
    }
    return nullptr;
}

std::vector<UIButton*> buttonsRunning(const Engine& engine, const std::vector<std::string>& ops) {
    std::vector<UIButton*> out;
    const auto elements = visibleElements(engine);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (auto* b = dynamic_cast<UIButton*>(*it))
            for (const EventCall& c : b->onClick.calls)
                if (std::find(ops.begin(), ops.end(), c.op) != ops.end()) {
                    out.push_back(b);
                    // One matching call is enough; going on would list a button twice when two of
                    // its calls match.
                    break;
                }
    return out;
}

UIButton* clickableButtonFor(const Engine& engine, const std::vector<std::string>& ops, float screenW, float screenH) {
    for (UIButton* b : buttonsRunning(engine, ops)) {
        const Rect r = layout(*b, screenW, screenH);
        if (buttonAt(engine, r.x + r.w / 2, r.y + r.h / 2, screenW, screenH) == b) return b;
    }
    return nullptr;
}

}  // namespace bc::ui
