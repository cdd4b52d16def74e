/*
 * Draws the game's 2D layer with ImGui: scene elements, dashboard, on-screen controls, ads, help
 * and prompts. A frame runs begin(), then the draw methods, then layOut(), which closes it, and
 * drawLaidOut(), which sends it to OpenGL. The draw methods add shapes to one background list, so
 * a later call covers an earlier one. They take their scale from the window's size through
 * ui::scaleFor, and their text goes through fitText and drawLines, measured with the same font
 * that draws it.
 */
#include "frontends/window/ui_layer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/render/ui_layout.h"
#include "frontends/window/im_color.h"
#include "frontends/window/pad_input.h"
#include "platform/presentation.h"

namespace bc {

namespace {

constexpr float kTachometerTop = 6000.0f;  // rpm at the bar's end

Color lighter(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

// Behind ImGui's own windows (the settings screen), which sit over everything the scene shows.
ImDrawList* layer() { return ImGui::GetBackgroundDrawList(); }

}  // namespace

UiLayer::UiLayer(SDL_Window* window, void* glContext) {
    IMGUI_CHECKVERSION();
    // The context borrows the atlas from `font_` and does not free it, so the atlas has to outlive
    // the context. Sharing it makes the measured widths match the drawn letters.
    ImGui::CreateContext(font_.atlas());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the UI is kept between runs
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

UiLayer::~UiLayer() {
    // The reverse of the constructor's order: both backends still use the ImGui context while they
    // shut down, so it goes last.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void UiLayer::processEvent(const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); }

void UiLayer::begin() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // When `padHeld_` is set, its buttons replace what the SDL backend has just written for these
    // inputs. The loop must therefore stay after the backend's NewFrame and before
    // ImGui::NewFrame, which reads them. Inputs outside the table, such as the stick's, keep the
    // backend's values. Each shoulder button feeds two inputs.
    if (padHeld_) {
        // The buttons the UI's navigation reads, as the backend maps them.
        static constexpr std::pair<ImGuiNavInput, SDL_GameControllerButton> kNav[] = {
            {ImGuiNavInput_Activate, SDL_CONTROLLER_BUTTON_A},
            {ImGuiNavInput_Cancel, SDL_CONTROLLER_BUTTON_B},
            {ImGuiNavInput_Menu, SDL_CONTROLLER_BUTTON_X},
            {ImGuiNavInput_Input, SDL_CONTROLLER_BUTTON_Y},
            {ImGuiNavInput_DpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {ImGuiNavInput_DpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
            {ImGuiNavInput_DpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
            {ImGuiNavInput_DpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {ImGuiNavInput_FocusPrev, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
            {ImGuiNavInput_FocusNext, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
            {ImGuiNavInput_TweakSlow, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
            {ImGuiNavInput_TweakFast, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        };
        ImGuiIO& io = ImGui::GetIO();
        for (const auto& [nav, button] : kNav) io.NavInputs[nav] = (*padHeld_)[button] ? 1.0f : 0.0f;
    }
    ImGui::NewFrame();
}

// Ends the ImGui frame and builds its vertex lists without any OpenGL call. Nothing can be added
// to the frame after this until the next begin().
void UiLayer::layOut() { ImGui::Render(); }

// Needs the OpenGL context current and layOut() done before it. The draw data stays valid until
// the next begin().
void UiLayer::drawLaidOut() { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); }

// `x` is the middle of each line when `centred`, else its left edge; `y` is the top of the first
// line in both cases.
void UiLayer::drawLines(const std::vector<std::string>& lines, float x, float y, float size, unsigned color, bool centred) {
    ImFont* font = font_.font();
    const float lineH = size * kLineHeight;
    // The shadow has three fifths of the text's own alpha, 153 under opaque letters, so faded text
    // gets a fainter shadow. It is added before the letters to lie beneath them.
    const ImU32 shadow = IM_COL32(0, 0, 0, ((color >> IM_COL32_A_SHIFT) & 0xFF) * 3 / 5);
    const float off = std::max(1.0f, size / 18);
    for (const auto& line : lines) {
        const float lx = centred ? x - font_.width(line, size) / 2 : x;
        layer()->AddText(font, size, ImVec2(lx + off, y + off), shadow, line.c_str());
        layer()->AddText(font, size, ImVec2(lx, y), color, line.c_str());
        y += lineH;
    }
}

// With no `wrap` the width limit is 1e9, so lines break only at newlines and the size is kept.
// With one, the size still drops if a single word is wider than `wrap`. The height never causes
// shrinking. `textScale_` is applied here, so callers pass sizes without it.
void UiLayer::text(const std::string& s, float x, float y, float size, unsigned color, bool centred, float wrap) {
    if (s.empty()) return;
    size *= textScale_;
    // Words wrapped at `wrap` pixels; each line centred on x when asked, and y then the block's
    // centre.
    const FittedText t = fitText(s, wrap > 0 ? wrap : 1e9f, 1e9f, size, [this](const std::string& l, float sz) {
        return font_.width(l, sz);
    }, wrap > 0);
    drawLines(t.lines, x, centred ? y - t.height / 2 : y, t.size, color, centred);
}

void UiLayer::drawFitted(const FittedText& t, const ui::Rect& box, bool top, unsigned color) {
    // A block of height 40 in a box at y 100 and 60 high starts at 110. If the text is still
    // taller than the box at its smallest size, the offset turns negative and it spills equally
    // above and below.
    const float y = top ? box.y : box.y + (box.h - t.height) / 2;
    drawLines(t.lines, box.x + box.w / 2, y, t.size, color, true);
}

void UiLayer::drawScene(const Engine& engine, int w, int h, ObjectId hovered, ObjectId pressed, ObjectId focused) {
    const float s = ui::scaleFor(float(w), float(h));
    const MeasureText measure = [this](const std::string& l, float size) { return font_.width(l, size); };
    auto label = [&](const UIElement& e, const ui::Rect& r, unsigned color) {
        if (e.text.empty()) return;
        // `textScale_` goes in here because this path uses drawFitted and not text(), which would
        // multiply by it again. The enlarged text is then still fitted to its box.
        const TextPlace place = textPlace(e, r, s * textScale_);
        drawFitted(fitText(e.text, place.box.w, place.box.h, place.size, measure), place.box, place.top, color);
    };
    for (const UIElement* e : ui::visibleElements(engine)) {
        const ui::Rect r = ui::layout(*e, float(w), float(h));
        const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
        // When `hud_` reports that it drew the element, the generic drawing below is skipped,
        // label included.
        if (hud_.draw(layer(), engine, *e, r, s)) continue;
        if (auto* button = dynamic_cast<const UIButton*>(e)) {
            // An alpha below 0.05 counts as no colour given, and the button gets a dark blue so
            // that it can still be seen.
            Color fill = e->color.a < 0.05f ? Color{0.15f, 0.2f, 0.3f, 0.85f} : e->color;
            const ObjectId id = e->gameObject().id();
            // The order sets the priority: a disabled button only fades (the default alpha 0.85
            // becomes about 0.38) and shows neither press nor hover, and a press wins over a
            // hover. The focus ring is separate and can appear with any of them.
            if (!button->interactable) fill.a *= 0.45f;
            else if (id == pressed) fill = lighter(fill, 0.35f);
            else if (id == hovered) fill = lighter(fill, 0.18f);
            const float round = std::min(r.w, r.h) * 0.18f;
            layer()->AddRectFilled(a, b, toImColor(fill), round);
            layer()->AddRect(a, b, IM_COL32(255, 255, 255, button->interactable ? 150 : 60), round, 0, std::max(1.0f, 2 * s));
            if (id == focused) {
                // A ring outside the button, wide enough to tell at a glance.
                const float gap = std::max(2.0f, 5 * s), width = std::max(2.0f, 4 * s);
                // The corner radius grows by the same gap as the rectangle, which keeps the ring's
                // corners parallel to the button's.
                layer()->AddRect(ImVec2(a.x - gap, a.y - gap), ImVec2(b.x + gap, b.y + gap), IM_COL32(255, 214, 64, 255),
                                 round + gap, 0, width);
            }
            label(*e, r, IM_COL32(255, 255, 255, button->interactable ? 255 : 140));
        } else if (dynamic_cast<const UIText*>(e)) {
            // A text's colour is the colour of its letters; none given means white.
            const Color c = e->color.a < 0.05f ? Color{1, 1, 1, 1} : Color{e->color.r, e->color.g, e->color.b, 1};
            label(*e, r, toImColor(c));
        } else {
            // Any other element is filled with its own colour, with no fallback, so one with alpha
            // 0 shows just its label.
            layer()->AddRectFilled(a, b, toImColor(e->color), std::min(r.w, r.h) * 0.04f);
            label(*e, r, IM_COL32(255, 255, 255, 255));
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
    // The size of the speed without its sign, rounded to the nearest whole number: -12.4 shows as
    // 12.
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(std::fabs(d.speed))));
    text(buf, cx - 70 * s, bottom - ph + 8 * s, 62 * s, IM_COL32(255, 255, 255, 255), false);
    text("km/h", cx - 70 * s, bottom - 36 * s, 18 * s, IM_COL32(180, 190, 200, 255), false);
    text(d.gear, cx - 135 * s, bottom - ph + 18 * s, 56 * s, IM_COL32(255, 210, 60, 255), false);
    // The tachometer and the boost reserve as bars.
    auto bar = [&](float y, float frac, ImU32 col, const char* label) {
        const float x0 = cx + 40 * s, x1 = cx + pw / 2 - 16 * s, bh = 16 * s;
        layer()->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + bh), IM_COL32(50, 55, 65, 220), 4 * s);
        // The clamp keeps the filled part inside the track when the value runs past either end,
        // such as 6600 rpm against a top of 6000.
        layer()->AddRectFilled(ImVec2(x0, y), ImVec2(x0 + (x1 - x0) * std::clamp(frac, 0.0f, 1.0f), y + bh), col, 4 * s);
        text(label, x0, y - 22 * s, 18 * s, IM_COL32(200, 205, 215, 255), false);
    };
    const float rpmFrac = d.rpm / kTachometerTop;
    std::snprintf(buf, sizeof buf, "RPM %d", static_cast<int>(d.rpm));
    // The bar turns red above 0.85 of the top, which is 5100 rpm. `buf` can be reused because the
    // speed's text has already been drawn from it.
    bar(bottom - ph + 36 * s, rpmFrac, rpmFrac > 0.85f ? IM_COL32(240, 70, 50, 255) : IM_COL32(90, 200, 255, 255), buf);
    // The reserve is taken as 0 to 100, so 50 fills half the bar.
    bar(bottom - ph + 88 * s, d.boost / 100.0f, IM_COL32(255, 140, 30, 255), "BOOST");
}

void UiLayer::drawOnScreenControls(const Engine& engine, const SdlInput& input, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    for (const TouchControl& c : input.onScreenControls()) {
        // Controls that the input says are not shown in the engine's present state are passed
        // over; the rest are drawn in the rectangle SdlInput gives, brighter while held.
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
        // Zero already means the left and top edges, so each case sets only the coordinates that
        // differ. At s = 1 in a window 1280 wide, a Top banner 320 wide gets x = 480 and keeps y =
        // 0.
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
    // Added after the banners, so the nearly opaque cover hides them too.
    layer()->AddRectFilled(ImVec2(0, 0), ImVec2(float(w), float(h)), IM_COL32(8, 10, 18, 245));
    const char* kind = ads.overlay == AdOverlay::Interstitial ? "Interstitial ad"
                       : ads.overlay == AdOverlay::Video  ? "Video ad"
                                                          : "Rewarded video";
    text(ads.label.empty() ? kind : ads.label, w / 2.0f, h * 0.42f, 56 * s, IM_COL32(255, 255, 255, 255), true);
    char buf[64];
    // Rounding up makes 0.2 seconds left read as 1, and 0 appears only when no time is left. The
    // max keeps a negative remainder from showing.
    std::snprintf(buf, sizeof buf, "closes in %.0f s", std::ceil(std::max(0.0, ads.remaining)));
    text(buf, w / 2.0f, h * 0.56f, 28 * s, IM_COL32(170, 180, 200, 255), true);
}

void UiLayer::drawHelp(std::span<const HelpRow> rows, std::span<const TouchControl> onScreen, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    const ImVec2 a(w * 0.06f, h * 0.08f), b(w * 0.94f, h * 0.92f);
    layer()->AddRectFilled(a, b, IM_COL32(12, 16, 26, 238), 18 * s);
    text("Controls", w / 2.0f, a.y + 36 * s, 40 * s, IM_COL32(255, 210, 60, 255), true);
    // Built once, at the first call, and listed after the rows of the bindings. Their count enters
    // the row spacing below, so a row added here needs no other change.
    static const HelpRow windowRows[] = {
        {"Menus: move, press, back", "Arrows, Enter / Space, Esc",
         "D-pad / Left stick, " + padButtonLabel(SDL_CONTROLLER_BUTTON_A) + ", " + padButtonLabel(SDL_CONTROLLER_BUTTON_B), {}, "tap"},
        {"Settings", "F10", padButtonLabel(SDL_CONTROLLER_BUTTON_BACK), {}, "the scene's buttons"},
        {"Full screen", "F11, Alt+Enter", "", {}, ""},
        {"Outline, on-screen controls", "F3, F2", "", {}, ""},
    };
    const float col[4] = {a.x + 30 * s, a.x + 330 * s, a.x + 570 * s, a.x + 900 * s};
    float y = a.y + 90 * s;
    // Every row between the headings and the closing line, however many the bindings make.
    const float count = static_cast<float>(rows.size() + std::size(windowRows) + 1);
    // With s = 1, h = 720 and 12 binding rows, 464.8 pixels are shared by 17 rows: a step of about
    // 27.3 and text of about 17. With few rows the step stops at 40 and the text at 22.
    const float step = std::min(40 * s, (b.y - 50 * s - y) / count), size = std::min(22 * s, step * 0.62f);
    const ImU32 head = IM_COL32(150, 170, 200, 255), body = IM_COL32(240, 240, 240, 255);
    const char* heads[4] = {"", "Keyboard", "Game controller", "On screen"};
    for (int i = 0; i < 4; ++i) text(heads[i], col[i], y, size, head, false);
    y += step;
    auto drawRow = [&](const HelpRow& row) {
        // Joins the labels of the on-screen controls this row names, with spaces between them. The
        // row's own `onScreen` text is used only when none of its ids is among `onScreen`.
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
    for (const HelpRow& row : rows) drawRow(row);
    for (const HelpRow& row : windowRows) drawRow(row);
    text("F1 closes this page", w / 2.0f, b.y - 30 * s, 20 * s, head, true);
}

void UiLayer::drawQuitPrompt(const QuitPrompt& prompt, int w, int h) {
    const float s = ui::scaleFor(float(w), float(h));
    // Dims the whole window first, so the scene stays visible but faint behind the box.
    layer()->AddRectFilled(ImVec2(0, 0), ImVec2(float(w), float(h)), IM_COL32(0, 0, 0, 150));
    const ui::Rect box = QuitPrompt::box(float(w), float(h));
    layer()->AddRectFilled(ImVec2(box.x, box.y), ImVec2(box.x + box.w, box.y + box.h), IM_COL32(14, 18, 28, 245), 16 * s);
    layer()->AddRect(ImVec2(box.x, box.y), ImVec2(box.x + box.w, box.y + box.h), IM_COL32(255, 255, 255, 90), 16 * s, 0, 2 * s);
    text("Quit the game?", box.x + box.w / 2, box.y + 70 * s, 40 * s, IM_COL32(255, 255, 255, 255), true);
    for (int c : {QuitPrompt::Quit, QuitPrompt::Stay}) {
        const ui::Rect r = QuitPrompt::choiceRect(c, float(w), float(h));
        // The chosen answer is marked by an orange fill and a ring 5 scaled pixels outside it, so
        // the mark does not rest on colour alone.
        const bool chosen = prompt.choice == c;
        const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
        layer()->AddRectFilled(a, b, chosen ? IM_COL32(217, 140, 20, 245) : IM_COL32(41, 46, 61, 245), 12 * s);
        if (chosen) {
            const float gap = 5 * s;
            layer()->AddRect(ImVec2(a.x - gap, a.y - gap), ImVec2(b.x + gap, b.y + gap), IM_COL32(255, 214, 64, 255),
                             12 * s + gap, 0, 4 * s);
        }
        text(c == QuitPrompt::Quit ? "QUIT" : "STAY", r.x + r.w / 2, r.y + r.h / 2, 28 * s, IM_COL32(255, 255, 255, 255), true);
    }
}

void UiLayer::drawNotice(const std::string& s, int w, int h) {
    const float k = ui::scaleFor(float(w), float(h));
    // The band runs from 44% to 56% of the height, which puts its middle at the text's centre, h /
    // 2.
    layer()->AddRectFilled(ImVec2(0, h * 0.44f), ImVec2(float(w), h * 0.56f), IM_COL32(0, 0, 0, 170));
    text(s, w / 2.0f, h / 2.0f, 36 * k, IM_COL32(255, 255, 255, 255), true);
}

void UiLayer::drawCaption(const std::string& s, int w, int h) {
    const float k = ui::scaleFor(float(w), float(h));
    // The text is centred 20 scaled pixels into a band 40 high: for h = 720 and k = 1 the band
    // spans 72 to 112 and the text sits around 92.
    layer()->AddRectFilled(ImVec2(0, h * 0.1f), ImVec2(float(w), h * 0.1f + 40 * k), IM_COL32(0, 0, 0, 150));
    text(s, w / 2.0f, h * 0.1f + 20 * k, 22 * k, IM_COL32(255, 255, 255, 255), true);
}

}  // namespace bc
