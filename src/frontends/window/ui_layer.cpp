#include "frontends/window/ui_layer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/render/ui_layout.h"
#include "platform/presentation.h"

namespace bc {

namespace {

constexpr float kBaseTextSize = 26.0f;  // reference pixels at textScale 1
constexpr float kTachometerTop = 6000.0f;  // rpm at the bar's end

ImU32 toImColor(const Color& c, float alphaScale = 1.0f) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale));
}

Color lighter(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

// Behind ImGui's own windows (the settings screen), which sit over everything the scene shows.
ImDrawList* layer() { return ImGui::GetBackgroundDrawList(); }

const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

UiLayer::UiLayer(SDL_Window* window, void* glContext) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the UI is kept between runs
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    ImGui::StyleColorsDark();
    for (const char* path : kFontCandidates) {
        if (!std::filesystem::exists(path)) continue;
        font_ = io.Fonts->AddFontFromFileTTF(path, 40.0f);
        if (font_) break;
    }
    if (!font_) {
        ImFontConfig cfg;
        cfg.SizePixels = 26.0f;
        font_ = io.Fonts->AddFontDefault(&cfg);
    }
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

UiLayer::~UiLayer() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void UiLayer::processEvent(const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); }

void UiLayer::begin() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void UiLayer::end() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiLayer::text(const std::string& s, float x, float y, float size, unsigned color, bool centred, float wrap) {
    if (s.empty()) return;
    size *= textScale_;
    wrap *= textScale_ > 1 ? 1 : textScale_;
    auto* font = static_cast<ImFont*>(font_);
    // Line by line, words wrapped at `wrap` pixels; each line centred on x when asked, and y
    // then the block's centre.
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
            if (wrap > 0 && !line.empty() && font->CalcTextSizeA(size, 1e9f, 0, candidate.c_str()).x > wrap) {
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
    const float lineH = size * 1.15f;
    float ly = centred ? y - lineH * lines.size() / 2 : y;
    const ImU32 shadow = IM_COL32(0, 0, 0, ((color >> IM_COL32_A_SHIFT) & 0xFF) * 3 / 5);
    for (const auto& line : lines) {
        const ImVec2 sz = font->CalcTextSizeA(size, 1e9f, 0, line.c_str());
        const float lx = centred ? x - sz.x / 2 : x;
        const float off = std::max(1.0f, size / 18);
        layer()->AddText(font, size, ImVec2(lx + off, ly + off), shadow, line.c_str());
        layer()->AddText(font, size, ImVec2(lx, ly), color, line.c_str());
        ly += lineH;
    }
}

void UiLayer::drawScene(const Engine& engine, int w, int h, ObjectId hovered, ObjectId pressed) {
    const float s = ui::scaleFor(float(w), float(h));
    for (const UIElement* e : ui::visibleElements(engine)) {
        const ui::Rect r = ui::layout(*e, float(w), float(h));
        const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
        const float size = kBaseTextSize * e->textScale * s;
        if (auto* button = dynamic_cast<const UIButton*>(e)) {
            Color fill = e->color.a < 0.05f ? Color{0.15f, 0.2f, 0.3f, 0.85f} : e->color;
            const ObjectId id = e->gameObject().id();
            if (!button->interactable) fill.a *= 0.45f;
            else if (id == pressed) fill = lighter(fill, 0.35f);
            else if (id == hovered) fill = lighter(fill, 0.18f);
            const float round = std::min(r.w, r.h) * 0.18f;
            layer()->AddRectFilled(a, b, toImColor(fill), round);
            layer()->AddRect(a, b, IM_COL32(255, 255, 255, button->interactable ? 150 : 60), round, 0, std::max(1.0f, 2 * s));
            text(e->text, r.x + r.w / 2, r.y + r.h / 2, size, IM_COL32(255, 255, 255, button->interactable ? 255 : 140), true, r.w * 0.92f);
        } else if (dynamic_cast<const UIText*>(e)) {
            // A text's colour is the colour of its letters; none given means white.
            const Color c = e->color.a < 0.05f ? Color{1, 1, 1, 1} : Color{e->color.r, e->color.g, e->color.b, 1};
            text(e->text, r.x + r.w / 2, r.y + r.h / 2, size, toImColor(c), true, r.w);
        } else {
            layer()->AddRectFilled(a, b, toImColor(e->color), std::min(r.w, r.h) * 0.04f);
            // A large panel's text is its title, at the top; a small one's (a lock cover, an
            // indicator) sits in its middle and fits its width.
            if (r.h > 3 * size) {
                text(e->text, r.x + r.w / 2, r.y + size * 0.4f, size * 1.2f, IM_COL32(255, 255, 255, 255), true, r.w);
            } else {
                const float fit = std::min(size, size * r.w * 0.9f /
                                                     std::max(1.0f, static_cast<ImFont*>(font_)->CalcTextSizeA(size, 1e9f, 0, e->text.c_str()).x));
                text(e->text, r.x + r.w / 2, r.y + r.h / 2, fit, IM_COL32(255, 255, 255, 255), true);
            }
        }
    }
}

void UiLayer::drawDashboard(const Dashboard& d, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    const float cx = w / 2.0f, bottom = h - 20 * s;
    const float pw = 340 * s, ph = 120 * s;
    const ImVec2 a(cx - pw / 2, bottom - ph), b(cx + pw / 2, bottom);
    layer()->AddRectFilled(a, b, IM_COL32(10, 14, 22, 170), 14 * s);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(std::fabs(d.speed))));
    text(buf, cx - 70 * s, bottom - ph + 8 * s, 62 * s, IM_COL32(255, 255, 255, 255), false);
    text("km/h", cx - 70 * s, bottom - 36 * s, 18 * s, IM_COL32(180, 190, 200, 255), false);
    text(d.gear, cx - 135 * s, bottom - ph + 18 * s, 56 * s, IM_COL32(255, 210, 60, 255), false);
    // The tachometer and the boost reserve as bars.
    auto bar = [&](float y, float frac, ImU32 col, const char* label) {
        const float x0 = cx + 40 * s, x1 = cx + pw / 2 - 16 * s, bh = 16 * s;
        layer()->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + bh), IM_COL32(50, 55, 65, 220), 4 * s);
        layer()->AddRectFilled(ImVec2(x0, y), ImVec2(x0 + (x1 - x0) * std::clamp(frac, 0.0f, 1.0f), y + bh), col, 4 * s);
        text(label, x0, y - 22 * s, 18 * s, IM_COL32(200, 205, 215, 255), false);
    };
    const float rpmFrac = d.rpm / kTachometerTop;
    std::snprintf(buf, sizeof buf, "RPM %d", static_cast<int>(d.rpm));
    bar(bottom - ph + 36 * s, rpmFrac, rpmFrac > 0.85f ? IM_COL32(240, 70, 50, 255) : IM_COL32(90, 200, 255, 255), buf);
    bar(bottom - ph + 88 * s, d.boost / 100.0f, IM_COL32(255, 140, 30, 255), "BOOST");
}

void UiLayer::drawOnScreenControls(const Engine& engine, const SdlInput& input, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    for (const TouchControl& c : input.onScreenControls()) {
        if (!input.controlShown(engine, c)) continue;
        const ui::Rect r = SdlInput::controlRect(c, float(w), float(h));
        const bool held = input.controlHeld(c);
        const ImU32 fill = held ? IM_COL32(255, 255, 255, 120) : IM_COL32(255, 255, 255, 45);
        layer()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), fill, 16 * s);
        layer()->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(255, 255, 255, 140), 16 * s, 0, 2 * s);
        text(std::string(c.label), r.x + r.w / 2, r.y + r.h / 2, 24 * s, IM_COL32(255, 255, 255, 230), true);
    }
}

void UiLayer::drawAds(const AdScreenState& ads, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    for (const auto& banner : ads.banners) {
        // The banner is a strip in its corner; sizes are in the ad's own points.
        const float bw = banner.size.width * s, bh = banner.size.height * s;
        float x = 0, y = 0;
        switch (banner.position) {
            case AdPosition::Top: x = (w - bw) / 2; break;
            case AdPosition::TopRight: x = w - bw; break;
            case AdPosition::Bottom: x = (w - bw) / 2; y = h - bh; break;
            case AdPosition::BottomLeft: y = h - bh; break;
            case AdPosition::BottomRight: x = w - bw; y = h - bh; break;
            case AdPosition::Center: x = (w - bw) / 2; y = (h - bh) / 2; break;
            case AdPosition::TopLeft: break;
        }
        layer()->AddRectFilled(ImVec2(x, y), ImVec2(x + bw, y + bh), IM_COL32(250, 250, 245, 235));
        layer()->AddRect(ImVec2(x, y), ImVec2(x + bw, y + bh), IM_COL32(60, 120, 220, 255), 0, 0, 2 * s);
        text("Ad  banner", x + bw / 2, y + bh / 2, 18 * s, IM_COL32(40, 60, 110, 255), true);
    }
    if (ads.overlay == AdOverlay::None) return;
    layer()->AddRectFilled(ImVec2(0, 0), ImVec2(float(w), float(h)), IM_COL32(8, 10, 18, 245));
    const char* kind = ads.overlay == AdOverlay::Interstitial ? "Interstitial ad"
                       : ads.overlay == AdOverlay::Video  ? "Video ad"
                                                          : "Rewarded video";
    text(ads.label.empty() ? kind : ads.label, w / 2.0f, h * 0.42f, 56 * s, IM_COL32(255, 255, 255, 255), true);
    char buf[64];
    std::snprintf(buf, sizeof buf, "closes in %.0f s", std::ceil(std::max(0.0, ads.remaining)));
    text(buf, w / 2.0f, h * 0.56f, 28 * s, IM_COL32(170, 180, 200, 255), true);
}

void UiLayer::drawHelp(std::span<const HelpRow> helpRows, std::span<const TouchControl> onScreen, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    const ImVec2 a(w * 0.06f, h * 0.08f), b(w * 0.94f, h * 0.92f);
    layer()->AddRectFilled(a, b, IM_COL32(12, 16, 26, 238), 18 * s);
    text("Controls", w / 2.0f, a.y + 36 * s, 40 * s, IM_COL32(255, 210, 60, 255), true);
    static const HelpRow windowRows[] = {
        {"Settings", "F10", "Back", {}, "the scene's buttons"},
        {"Full screen", "F11, Alt+Enter", "", {}, ""},
        {"Outline, on-screen controls", "F3, F2", "", {}, ""},
    };
    const float col[4] = {a.x + 30 * s, a.x + 330 * s, a.x + 570 * s, a.x + 900 * s};
    float y = a.y + 90 * s;
    // Every row between the headings and the closing line, however many the bindings make.
    const float rows = static_cast<float>(helpRows.size() + std::size(windowRows) + 1);
    const float step = std::min(40 * s, (b.y - 50 * s - y) / rows), size = std::min(22 * s, step * 0.62f);
    const ImU32 head = IM_COL32(150, 170, 200, 255), body = IM_COL32(240, 240, 240, 255);
    const char* heads[4] = {"", "Keyboard", "Game controller", "On screen"};
    for (int i = 0; i < 4; ++i) text(heads[i], col[i], y, size, head, false);
    y += step;
    auto drawRow = [&](const HelpRow& row) {
        std::string screen;
        for (std::string_view id : row.controls)
            for (const TouchControl& c : onScreen)
                if (c.id == id) screen += (screen.empty() ? "" : " ") + std::string(c.label);
        if (screen.empty()) screen = row.onScreen;
        text(row.action, col[0], y, size, body, false);
        text(row.keyboard, col[1], y, size, body, false);
        text(row.pad, col[2], y, size, body, false);
        text(screen, col[3], y, size, body, false);
        y += step;
    };
    for (const HelpRow& row : helpRows) drawRow(row);
    for (const HelpRow& row : windowRows) drawRow(row);
    text("F1 closes this page", w / 2.0f, b.y - 30 * s, 20 * s, head, true);
}

void UiLayer::drawNotice(const std::string& s, int w, int h) {
    const float k = ui::scaleFor(float(w), float(h));
    layer()->AddRectFilled(ImVec2(0, h * 0.44f), ImVec2(float(w), h * 0.56f), IM_COL32(0, 0, 0, 170));
    text(s, w / 2.0f, h / 2.0f, 36 * k, IM_COL32(255, 255, 255, 255), true);
}

}  // namespace bc
