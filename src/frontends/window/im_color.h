#pragma once
// A colour of the game as Dear ImGui's packed colour.
#include <imgui.h>

#include <algorithm>

#include "platform/geometry.h"

namespace bc {

inline ImU32 toImColor(const Color& c, float alphaScale = 1.0f) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale));
}

}  // namespace bc
