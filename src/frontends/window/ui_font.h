#pragma once
// The UI's typeface: the first of the system's fonts that loads (ImGui's own when none does),
// in an atlas of its own, so that text can be measured without a window.
#include <memory>
#include <string>

struct ImFont;
struct ImFontAtlas;

namespace bc {

class UiFont {
public:
    UiFont();
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    // The width in pixels of one line at `size` pixels.
    float width(const std::string& line, float size) const;

    ImFontAtlas* atlas() const { return atlas_.get(); }
    ImFont* font() const { return font_; }

private:
    std::unique_ptr<ImFontAtlas> atlas_;
    ImFont* font_ = nullptr;
};

}  // namespace bc
