#include "engine/render/ui_layout.h"

#include <algorithm>
#include <stdexcept>

namespace bc::ui {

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

Rect layout(const UIElement& e, float screenW, float screenH) {
    const float s = scaleFor(screenW, screenH);
    if (e.anchor == "stretch")
        return {e.x * s, e.y * s, std::max(0.0f, screenW - 2 * e.x * s), std::max(0.0f, screenH - 2 * e.y * s)};
    float fx = 0, fy = 0;
    if (!anchorFractions(e.anchor, fx, fy))
        throw std::invalid_argument("object '" + e.gameObject().name() + "': UI anchor '" + e.anchor +
                                    "' is none of center, top-left, top, top-right, left, right, bottom-left, "
                                    "bottom, bottom-right, stretch");
    const float w = e.width * s, h = e.height * s;
    return {fx * screenW + e.x * s - fx * w, fy * screenH + e.y * s - fy * h, w, h};
}

std::vector<UIElement*> visibleElements(const Engine& engine) {
    std::vector<UIElement*> out;
    for (GameObject* o : engine.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (UIElement* e : o->getComponents<UIElement>())
            if (e->enabled()) out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const UIElement* a, const UIElement* b) { return a->layer < b->layer; });
    return out;
}

UIButton* buttonAt(const Engine& engine, float px, float py, float screenW, float screenH) {
    const auto elements = visibleElements(engine);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!layout(**it, screenW, screenH).contains(px, py)) continue;
        // A panel in front covers what lies behind it.
        auto* b = dynamic_cast<UIButton*>(*it);
        if (b) return b->interactable ? b : nullptr;
        if (dynamic_cast<UIPanel*>(*it) && (*it)->color.a > 0.05f) return nullptr;
    }
    return nullptr;
}

}  // namespace bc::ui
