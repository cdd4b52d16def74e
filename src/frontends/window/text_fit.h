#pragma once
// Fitting a UI element's text into its rectangle: words wrapped at the width, and the size
// lowered until every line fits the width and all lines the height, so that a label never
// spills out of its tile at any window size.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/ui_layout.h"
#include "platform/presentation.h"

namespace bc {

// The width in pixels of one line of text at a size in pixels.
using MeasureText = std::function<float(const std::string& line, float size)>;

inline constexpr float kLineHeight = 1.15f;  // of the text's size
inline constexpr float kBaseTextSize = 26.0f;  // reference pixels at textScale 1

struct FittedText {
    std::vector<std::string> lines;
    float size = 0;           // pixels
    float width = 0, height = 0;  // of the block
};

// Breaks at newlines, wraps at `boxW` when `wrap`, and shrinks from `size` until the block fits
// `boxW` x `boxH` (or the size reaches `minSize`, where it stops shrinking).
FittedText fitText(const std::string& text, float boxW, float boxH, float size, const MeasureText& measure,
                   bool wrap = true, float minSize = 4.0f);

// Where an element's text goes: the box it must fit, its size before fitting, and whether it
// sits at the box's top (a page's title) rather than in its middle.
struct TextPlace {
    ui::Rect box;
    float size = 0;
    bool top = false;
};
TextPlace textPlace(const UIElement& e, const ui::Rect& r, float scale);

}  // namespace bc
