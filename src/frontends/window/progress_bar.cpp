/*
 * Hides the window behind an opaque backdrop and draws a centred bar with its label above, on
 * ImGui's foreground list and so over its windows.
 */
#include "frontends/window/progress_bar.h"

#include <imgui.h>

#include <algorithm>

#include "engine/render/ui_layout.h"

namespace bc {

void drawProgressBar(const std::string& label, float done, int w, int h) {
    ImDrawList* d = ImGui::GetForegroundDrawList();
    const float k = ui::scaleFor(float(w), float(h));
    d->AddRectFilled(ImVec2(0, 0), ImVec2(float(w), float(h)), IM_COL32(14, 16, 22, 255));
    // On a narrow window the bar keeps to 80% of the width: at k = 1 and 800 pixels it is 640
    // wide, not 720.
    const float barW = std::min(720 * k, w * 0.8f), barH = 28 * k;
    const ImVec2 at(w * 0.5f - barW * 0.5f, h * 0.55f);
    d->AddRectFilled(at, ImVec2(at.x + barW, at.y + barH), IM_COL32(50, 54, 64, 255), 6 * k);
    const float filled = barW * std::clamp(done, 0.0f, 1.0f);
    // Nothing is filled at 0 or below.
    if (filled > 0) d->AddRectFilled(at, ImVec2(at.x + filled, at.y + barH), IM_COL32(255, 170, 40, 255), 6 * k);
    ImFont* font = ImGui::GetFont();
    const float size = 30 * k;
    const ImVec2 extent = font->CalcTextSizeA(size, float(w), 0, label.c_str());
    d->AddText(font, size, ImVec2(w * 0.5f - extent.x * 0.5f, at.y - extent.y - 18 * k), IM_COL32(235, 235, 240, 255),
               label.c_str());
}

}  // namespace bc
