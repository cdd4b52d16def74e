/*
 * Breaks text into lines and finds the size at which the block fits a box. fitText calls
 * breakLines afresh at each size it tries and measures the result through the caller's function,
 * so no font is needed here. textPlace chooses the box and starting size from the element's type,
 * and its result is what a caller hands to fitText.
 */
#include "frontends/window/text_fit.h"

#include <algorithm>

namespace bc {

namespace {

// A word wider than `boxW` stays whole on a line of its own; fitText's shrinking has to deal with
// it. An empty paragraph gives one empty line, so "A\n\nB" makes three and keeps its gap.
std::vector<std::string> breakLines(const std::string& s, float boxW, float size, const MeasureText& measure, bool wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = s.find('\n', start);
        const std::string para = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        std::size_t w0 = 0;
        while (w0 <= para.size()) {
            std::size_t w1 = para.find(' ', w0);
            if (w1 == std::string::npos) w1 = para.size();
            const std::string word = para.substr(w0, w1 - w0);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (wrap && !line.empty() && measure(candidate, size) > boxW) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            w0 = w1 + 1;
        }
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

FittedText fitText(const std::string& text, float boxW, float boxH, float size, const MeasureText& measure, bool wrap,
                   float minSize) {
    FittedText f;
    // Each pass is 8% smaller: 26, 23.92, about 22. The max lands exactly on `minSize`, which ends
    // the loop even when the text still overflows.
    for (float s = size;; s = std::max(minSize, s * 0.92f)) {
        f.size = s;
        f.lines = breakLines(text, boxW, s, measure, wrap);
        f.width = 0;
        for (const auto& l : f.lines) f.width = std::max(f.width, measure(l, s));
        f.height = s * kLineHeight * static_cast<float>(f.lines.size());
        if ((f.width <= boxW && f.height <= boxH) || s <= minSize) return f;
    }
}

TextPlace textPlace(const UIElement& e, const ui::Rect& r, float scale) {
    const float size = kBaseTextSize * e.textScale * scale;
    if (dynamic_cast<const UIButton*>(&e)) return {{r.x + r.w * 0.04f, r.y + r.h * 0.06f, r.w * 0.92f, r.h * 0.88f}, size, false};
    if (dynamic_cast<const UIText*>(&e)) return {r, size, false};
    if (dynamic_cast<const UIPanel*>(&e) && (e.anchor == "stretch" || e.height > 200)) {
        // A page's or a large panel's text is its title, along its top.
        const float title = size * 1.2f;
        return {{r.x + r.w * 0.04f, r.y + title * 0.4f, r.w * 0.92f, title * kLineHeight * 2}, title, true};
    }
    return {{r.x + r.w * 0.05f, r.y + r.h * 0.05f, r.w * 0.9f, r.h * 0.9f}, size, false};
}

}  // namespace bc
