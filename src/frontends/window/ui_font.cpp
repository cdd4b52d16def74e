/*
 * Loads the first usable font into a private atlas and measures lines with it.
 */
#include "frontends/window/ui_font.h"

#include <imgui.h>

#include <filesystem>

namespace bc {

namespace {

const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

UiFont::UiFont() : atlas_(std::make_unique<ImFontAtlas>()) {
    for (const char* path : kFontCandidates) {
        if (!std::filesystem::exists(path)) continue;
        // `font_` points into the atlas, which owns it.
        font_ = atlas_->AddFontFromFileTTF(path, 40.0f);
        if (font_) break;
    }
    if (!font_) {
        ImFontConfig cfg;
        cfg.SizePixels = 26.0f;
        font_ = atlas_->AddFontDefault(&cfg);
    }
    atlas_->Build();
}

UiFont::~UiFont() = default;

// The huge width limit and the zero wrap width keep the text on one line.
float UiFont::width(const std::string& line, float size) const {
    return font_->CalcTextSizeA(size, 1e9f, 0, line.c_str()).x;
}

}  // namespace bc
