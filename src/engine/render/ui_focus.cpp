#include "engine/render/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bc::ui {

namespace {

// The nearest panel above the button, or null.
const GameObject* owningPanel(const UIButton& b) {
    for (const GameObject* p = b.gameObject().transform().parent(); p; p = p->transform().parent())
        if (p->getComponent<UIPanel>()) return p;
    return nullptr;
}

}  // namespace

std::vector<UIButton*> focusableButtons(const Engine& engine, float w, float h) {
    const auto elements = visibleElements(engine);
    // A panel ranks by where it is drawn: the later, the more in front.
    auto rank = [&](const GameObject* panel) -> long {
        if (!panel) return -1;
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (&elements[i]->gameObject() == panel && dynamic_cast<UIPanel*>(elements[i])) return static_cast<long>(i);
        return -1;
    };
    std::vector<std::pair<long, UIButton*>> reachable;
    for (UIElement* e : elements) {
        auto* b = dynamic_cast<UIButton*>(e);
        if (!b || !b->interactable) continue;
        const Rect r = layout(*b, w, h);
        if (buttonAt(engine, r.x + r.w / 2, r.y + r.h / 2, w, h) != b) continue;
        reachable.emplace_back(rank(owningPanel(*b)), b);
    }
    long front = std::numeric_limits<long>::min();
    for (const auto& [r, b] : reachable) front = std::max(front, r);
    std::vector<UIButton*> out;
    for (const auto& [r, b] : reachable)
        if (r == front) out.push_back(b);
    // Scene order, whatever their layers.
    std::stable_sort(out.begin(), out.end(), [](const UIButton* a, const UIButton* b) {
        return a->gameObject().id() < b->gameObject().id();
    });
    return out;
}

UIButton* neighbour(const std::vector<UIButton*>& buttons, const UIButton& from, Direction d, float w, float h) {
    const Rect f = layout(from, w, h);
    const float fx = f.x + f.w / 2, fy = f.y + f.h / 2;
    const float dx = d == Direction::Left ? -1.0f : d == Direction::Right ? 1.0f : 0.0f;
    const float dy = d == Direction::Up ? -1.0f : d == Direction::Down ? 1.0f : 0.0f;
    // Within 45 degrees of the direction first; only when none lies there, anything ahead.
    UIButton* best[2] = {nullptr, nullptr};
    float bestScore[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    for (UIButton* b : buttons) {
        if (b == &from) continue;
        const Rect r = layout(*b, w, h);
        const float vx = r.x + r.w / 2 - fx, vy = r.y + r.h / 2 - fy;
        const float along = vx * dx + vy * dy;
        if (along < 1.0f) continue;  // beside or behind
        // Across: the gap between the two buttons' extents (none when they overlap), then how far
        // apart their centres lie, so that a wide button is reached from beside its middle too.
        const bool horizontal = dx != 0;
        const float lo = horizontal ? std::max(f.y, r.y) : std::max(f.x, r.x);
        const float hi = horizontal ? std::min(f.y + f.h, r.y + r.h) : std::min(f.x + f.w, r.x + r.w);
        const float gap = std::max(0.0f, lo - hi);
        const float centres = std::fabs(vx * dy - vy * dx);
        const float score = along + 2.0f * gap + 0.5f * centres;
        const int k = gap <= along ? 0 : 1;
        if (score < bestScore[k]) {
            bestScore[k] = score;
            best[k] = b;
        }
    }
    return best[0] ? best[0] : best[1];
}

UIButton* cancelButton(const std::vector<UIButton*>& buttons) {
    for (UIButton* b : buttons)
        if (b->cancel) return b;
    return nullptr;
}

UIButton* wayBack(const Engine& engine, const std::vector<std::string>& fallbackOps, float w, float h) {
    if (UIButton* c = cancelButton(focusableButtons(engine, w, h))) return c;
    return clickableButtonFor(engine, fallbackOps, w, h);
}

}  // namespace bc::ui
