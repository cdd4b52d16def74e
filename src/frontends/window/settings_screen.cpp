/*
 * Draws the settings window with Dear ImGui and edits the caller's settings and bindings in place.
 * A row that changes a value stores it at once, so there is no separate step to apply or cancel.
 * Choosing a binding slot sets capture_, and handle() then takes the next suitable key, button or
 * axis movement as that slot's new input. Events therefore have to be offered to handle() before
 * ImGui, and those it returns true for kept from it. draw() must run inside an ImGui frame.
 */
#include "frontends/window/settings_screen.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/ui_layout.h"

namespace bc {

namespace {

constexpr float kFontPixels = 40.0f;  // the UI layer's font
constexpr float kTextPixels = 24.0f;  // this screen's text at text size 100 % on a 1280 x 720 screen
constexpr float kAxisPicked = 0.6f;   // how far a stick or trigger moves to be taken for a rebinding
const ImVec4 kConflict{1.0f, 0.45f, 0.35f, 1.0f};
const ImVec4 kHint{0.6f, 0.66f, 0.78f, 1.0f};
const ImVec4 kWaiting{0.8f, 0.5f, 0.1f, 1.0f};  // the slot waiting for its new key

// The 0 at the end means no cap. A cap that is not in this list is shown as "custom".
constexpr std::array<int, 6> kFrameCaps{30, 60, 90, 120, 144, 0};

// IsKeyPressed() also fires on key repeat, so holding an arrow keeps stepping a value.
bool keyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }

// A down duration of exactly 0 marks the frame in which the input went down, so a held d-pad gives
// a single step.
bool padPressed(ImGuiNavInput input) {
    const ImGuiIO& io = ImGui::GetIO();
    return io.NavInputs[input] > 0 && io.NavInputsDownDuration[input] == 0;
}

// -1 or 1 when Left or Right (or the d-pad's) asks the focused item to step its value.
int stepAsked() {
    // An active item, such as a slider being edited, is left to ImGui, or one key press could move
    // it twice. The focus test refers to the last item drawn, so this has to be called right after
    // the widget.
    if (!ImGui::IsItemFocused() || ImGui::IsItemActive()) return 0;
    if (keyPressed(ImGuiKey_LeftArrow) || padPressed(ImGuiNavInput_DpadLeft)) return -1;
    if (keyPressed(ImGuiKey_RightArrow) || padPressed(ImGuiNavInput_DpadRight)) return 1;
    return 0;
}

// A click, or Enter on the focused item (Space and a pad's A come through the click).
bool chosen(bool clicked) {
    // As in stepAsked(), the focus test is about the last item drawn; `clicked` must come from
    // that same widget.
    return clicked || (ImGui::IsItemFocused() && (keyPressed(ImGuiKey_Enter) || keyPressed(ImGuiKey_KeyPadEnter)));
}

// The screen's own keys and controller buttons, for its help line.
struct HelpEntry {
    const char* what;
    std::array<SDL_Scancode, 2> keys;
    std::array<SDL_GameControllerButton, 2> pad;
};
constexpr SDL_Scancode kNoKey = SDL_SCANCODE_UNKNOWN;
constexpr SDL_GameControllerButton kNoButton = SDL_CONTROLLER_BUTTON_INVALID;
// Describes what stepAsked(), chosen() and handle() react to, so a key changed there has to be
// changed here as well. settingsHelp() leaves out a name that comes back empty.
constexpr HelpEntry kHelp[] = {
    {"move", {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
    {"change", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
    {"choose", {SDL_SCANCODE_RETURN, kNoKey}, {SDL_CONTROLLER_BUTTON_A, kNoButton}},
    {"back", {SDL_SCANCODE_ESCAPE, kNoKey}, {SDL_CONTROLLER_BUTTON_B, kNoButton}},
};

// A line of help, wrapped at the screen's edge whatever the text size.
void hint(const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, kHint);
    // Passed through "%s" so that a percent sign in the text is not read as a format.
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

// Starts a table row, writes its name in the first column and leaves the cursor in the second, at
// full width for the control drawn next. It needs an open table of at least two columns.
void label(const char* text) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::TableSetColumnIndex(1);
    ImGui::SetNextItemWidth(-1);
}

}  // namespace

// Builds one line of "names: action" groups; with labels Up and Down the first group reads "Up,
// Down: move".
std::string settingsHelp(bool padNames) {
    std::string line;
    for (const HelpEntry& h : kHelp) {
        std::string names;
        for (int i = 0; i < 2; ++i) {
            const std::string name = padNames ? padButtonLabel(h.pad[i]) : keyLabel(h.keys[i]);
            if (!name.empty()) names += (names.empty() ? "" : ", ") + name;
        }
        line += (line.empty() ? "" : "   ") + names + ": " + h.what;
    }
    return line;
}

// The keys and buttons named here are the ones handle() acts on while a slot waits, so the two
// must change together.
std::string rebindingHelp(bool padNames) {
    const std::string choose = padNames ? padButtonLabel(SDL_CONTROLLER_BUTTON_A) : keyLabel(SDL_SCANCODE_RETURN);
    const std::string line = choose + " on a slot, then the new input, rebinds it; ";
    if (padNames) return line + padButtonLabel(SDL_CONTROLLER_BUTTON_BACK) + " leaves it as it was.";
    return line + keyLabel(SDL_SCANCODE_BACKSPACE) + " clears a key. Keys go by their place.";
}

SettingsScreen::SettingsScreen(WindowSettings& settings, std::span<const Binding> table, std::vector<BoundAction>& bound,
                               std::span<const StoreSwitch> switches, SettingsStore& store, Hooks hooks)
    : settings_(settings), table_(table), bound_(bound), switches_(switches), store_(store), hooks_(std::move(hooks)) {}

// justOpened_ lasts until the end of the next draw(), which uses it to focus the window and its
// first row.
void SettingsScreen::open() {
    open_ = justOpened_ = true;
    capture_.reset();
}

// Rows and slots out of range are ignored here because handle() later indexes the bindings with
// them unchecked.
void SettingsScreen::startRebinding(std::size_t row, int slot, bool pad) {
    if (open_ && row < table_.size() && (slot == 0 || slot == 1)) capture_ = Capture{row, slot, pad};
}

void SettingsScreen::close() {
    open_ = false;
    capture_.reset();
}

// Goes through set(), so the flag is stored and reported just like a change made on the screen,
// which need not be open.
void SettingsScreen::toggle(std::string_view flagKey) {
    for (const FlagSetting& f : flagSettings())
        if (f.key == flagKey) settings_.*f.member = !(settings_.*f.member);
    set(flagKey);
}

// The new value must already be in settings_, as only the key is passed on. It is stored before
// the hook hears of it.
void SettingsScreen::set(std::string_view key) {
    saveWindowSetting(settings_, key, store_);
    if (hooks_.changed) hooks_.changed(key);
}

// `pad` decides which of the last two arguments counts; the other is ignored. SdlInput keeps its
// own copy of the bindings, so the rebound hook is the place to hand it the new list.
void SettingsScreen::rebind(std::size_t row, int slot, bool pad, int scancode, const PadInput& input) {
    if (pad) bound_[row].pad[slot] = input;
    else bound_[row].keys[slot] = scancode;
    saveBinding(table_[row], bound_[row], store_);
    if (hooks_.rebound) hooks_.rebound();
}

void SettingsScreen::resetBindings() {
    bound_ = defaultBindings(table_);
    // Stores each row but calls the hook once, when the whole list is in place.
    for (std::size_t i = 0; i < table_.size(); ++i) saveBinding(table_[i], bound_[i], store_);
    if (hooks_.rebound) hooks_.rebound();
}

bool SettingsScreen::handle(const SDL_Event& e) {
    if (!open_) return false;
    // Enter still held from choosing a slot repeats, and must not become the new binding. Repeats
    // are swallowed while a slot waits and left to the UI otherwise.
    if (e.type == SDL_KEYDOWN && e.key.repeat) return capture_.has_value();
    if (!capture_) {
        const bool back = (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) ||
                          (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B);
        // With no slot waiting, only Escape and B are taken; the rest goes on to the UI.
        if (back) close();
        return back;
    }
    // A copy, so the row and slot stay valid even if a hook called by rebind() closes the screen
    // and resets capture_.
    const Capture c = *capture_;
    if (e.type == SDL_KEYDOWN) {
        const SDL_Scancode k = e.key.keysym.scancode;
        // Escape gives up the wait for key and controller slots alike, so it cannot be bound
        // itself.
        if (k == SDL_SCANCODE_ESCAPE) {
            capture_.reset();
        } else if (!c.pad && (k == SDL_SCANCODE_BACKSPACE || k == SDL_SCANCODE_DELETE)) {
            // Scancode 0 marks an empty slot, which SdlInput skips.
            rebind(c.row, c.slot, false, 0, {});
            capture_.reset();
        } else if (!c.pad && !(k >= SDL_SCANCODE_F1 && k <= SDL_SCANCODE_F12)) {
            // The function keys stay the window's own.
            rebind(c.row, c.slot, false, k, {});
            capture_.reset();
        }
        // A function key, or a key other than Escape while a controller slot waits, leaves the
        // slot waiting, yet the event still counts as taken.
        return true;
    }
    if (c.pad && e.type == SDL_CONTROLLERBUTTONDOWN) {
        PadInput in;
        in.button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
        // Back ends the wait without a change. It is not offered for binding, since SdlInput turns
        // it into a settings request whatever the bindings are.
        if (in.button != SDL_CONTROLLER_BUTTON_BACK) rebind(c.row, c.slot, true, 0, in);
        capture_.reset();
        return true;
    }
    // The threshold keeps a stick's drift from being picked. It lies near 19660 of 32767, so a
    // value of 12000 is swallowed and the wait goes on, while -25000 (about -0.76) binds the axis
    // with sign -1.
    if (c.pad && e.type == SDL_CONTROLLERAXISMOTION && std::abs(e.caxis.value / 32767.0f) >= kAxisPicked) {
        PadInput in;
        in.axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
        in.sign = e.caxis.value < 0 ? -1.0f : 1.0f;
        rebind(c.row, c.slot, true, 0, in);
        capture_.reset();
        return true;
    }
    // Nothing else of the keyboard or the controllers reaches the UI while it waits.
    return e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_CONTROLLERBUTTONDOWN ||
           e.type == SDL_CONTROLLERBUTTONUP || e.type == SDL_CONTROLLERAXISMOTION;
}

// `key` must be one that intSettings() lists: the entry found supplies both the member to edit and
// its range.
void SettingsScreen::intRow(const char* text, std::string_view key, int step, const char* unit) {
    const IntSetting* setting = nullptr;
    for (const IntSetting& i : intSettings())
        if (i.key == key) setting = &i;
    int& value = settings_.*setting->member;
    label(text);
    const int before = value;
    // The slider's own label is empty, its name being in the first column, so this ID is what
    // tells the rows apart.
    ImGui::PushID(text);
    // `unit` becomes part of a printf format, which is why callers pass "%%": a value of 80 is
    // shown as "80 %".
    ImGui::SliderInt("", &value, setting->low, setting->high, (std::string("%d ") + unit).c_str());
    // The division rounds to a multiple of the step: with step 5, a drag to 83 gives 80, and Right
    // on 80 gives 85. Clamping comes last so the result stays in range. A stored value off the
    // step is snapped, and then saved, when the row is first drawn.
    value = std::clamp((value + stepAsked() * step) / step * step, setting->low, setting->high);
    ImGui::PopID();
    if (value != before) set(key);
}

void SettingsScreen::flagRow(const char* text, std::string_view key) {
    bool* flag = nullptr;
    for (const FlagSetting& f : flagSettings())
        if (f.key == key) flag = &(settings_.*f.member);
    label(text);
    ImGui::PushID(text);
    // The checkbox changes only this copy. The setting itself is flipped once below, so a click,
    // Enter and either arrow all take the same path.
    bool v = *flag;
    if (chosen(ImGui::Checkbox(v ? "on" : "off", &v)) || stepAsked() != 0) {
        *flag = !*flag;
        set(key);
    }
    ImGui::PopID();
}

bool SettingsScreen::choiceRow(const char* text, int& index, int count, const std::function<std::string(int)>& name) {
    label(text);
    ImGui::PushID(text);
    const std::string shown = "<  " + name(index) + "  >";
    // A click or Enter moves forward, the same as Right.
    int step = chosen(ImGui::Button(shown.c_str(), ImVec2(-1, 0))) ? 1 : 0;
    step += stepAsked();
    ImGui::PopID();
    if (step == 0) return false;
    // Adding count before the second remainder keeps a step back from 0 in range: with count 3, -1
    // becomes 2.
    index = ((index + step) % count + count) % count;
    return true;
}

// Unlike the other rows, this one keeps no copy in settings_: it reads the store on each draw and
// writes straight back, without calling the changed hook. A value other than onValue shows as off.
void SettingsScreen::switchRow(const StoreSwitch& s) {
    const std::string text(s.label);
    label(text.c_str());
    ImGui::PushID(text.c_str());
    bool on = store_.getInt(s.key) == s.onValue;
    if (chosen(ImGui::Checkbox(on ? "on" : "off", &on)) || stepAsked() != 0) {
        // Read again because a click has already flipped `on`, while Enter or an arrow has not.
        const bool wasOn = store_.getInt(s.key) == s.onValue;
        store_.setInt(s.key, wasOn ? s.offValue : s.onValue);
    }
    ImGui::PopID();
}

void SettingsScreen::bindingRows() {
    // EndTable() may be called only after BeginTable() has returned true, hence the early return.
    if (!ImGui::BeginTable("bindings", 5, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_RowBg)) return;
    // Room for the longest action and the longest controller input ("Right stick press").
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch, 1.2f);
    // Headings as plain text: a table's own headers would take the focus on the way down.
    ImGui::TableNextRow();
    int column = 0;
    for (const char* head : {"Action", "Key", "Key", "Controller", "Controller"}) {
        ImGui::TableSetColumnIndex(column++);
        ImGui::TextColored(kHint, "%s", head);
    }
    for (std::size_t r = 0; r < table_.size(); ++r) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::AlignTextToFramePadding();
        // Worked out again on each draw, so a clash appears or goes away as soon as a binding
        // changes.
        const std::vector<std::string> clashes = conflictsOf(table_, bound_, r);
        if (clashes.empty()) {
            ImGui::TextUnformatted(std::string(table_[r].label).c_str());
        } else {
            std::string also;
            for (const std::string& c : clashes) also += (also.empty() ? "" : ", ") + c;
            ImGui::TextColored(kConflict, "%s (also %s)", std::string(table_[r].label).c_str(), also.c_str());
        }
        for (int col = 0; col < 4; ++col) {
            // Columns 0 and 1 are the key slots, 2 and 3 the controller slots: col 3 is controller
            // slot 1, drawn in table column 4.
            const bool pad = col >= 2;
            const int slot = col % 2;
            ImGui::TableSetColumnIndex(col + 1);
            const bool waiting = capture_ && capture_->row == r && capture_->slot == slot && capture_->pad == pad;
            std::string text = waiting ? (pad ? "press a button" : "press a key")
                               : pad   ? padInputLabel(bound_[r].pad[slot])
                                       : keyLabel(bound_[r].keys[slot]);
            if (text.empty()) text = "-";
            // Several slots can show the same text, so the ID comes from the position instead: row
            // 2, col 3 gives 11.
            ImGui::PushID(static_cast<int>(r * 4 + col));
            // `waiting` was settled before the button is drawn, so the push and pop stay paired
            // even when this click starts a capture.
            if (waiting) ImGui::PushStyleColor(ImGuiCol_Button, kWaiting);
            if (chosen(ImGui::Button(text.c_str(), ImVec2(-1, 0))) && !capture_) startRebinding(r, slot, pad);
            if (waiting) ImGui::PopStyleColor();
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

void SettingsScreen::draw(int w, int h, bool padNames) {
    if (!open_) return;
    const float s = ui::scaleFor(float(w), float(h));
    ImGui::SetNextWindowPos(ImVec2(w * 0.5f, h * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(w * 0.9f, 1100 * s), h * 0.9f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.96f);
    if (justOpened_) ImGui::SetNextWindowFocus();
    ImGui::Begin("Settings", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    // Scales the font from its loaded size: with s at 1, text size 100 gives 24 / 40 = 0.6 and 150
    // gives 0.9.
    ImGui::SetWindowFontScale(kTextPixels / kFontPixels * s * settings_.textSize / 100.0f);

    if (ImGui::BeginTable("values", 2, ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch, 1.6f);
        intRow("Master volume", "MasterVolume", 5, "%%");
        // Refers to the item just drawn, so it must directly follow the first row.
        if (justOpened_) ImGui::SetItemDefaultFocus();
        intRow("Engine volume", "EngineVolume", 5, "%%");
        intRow("Effects volume", "EffectsVolume", 5, "%%");
        intRow("Siren volume", "SirenVolume", 5, "%%");
        intRow("Music volume", "MusicVolume", 5, "%%");
        // choiceRow() works on an index, so the setting is turned into one here and written back
        // only when the row reports a change.
        int mode = settings_.fullscreen ? 1 : 0;
        if (choiceRow("Window mode", mode, 2, [](int i) { return i ? "Full screen" : "Window"; })) {
            settings_.fullscreen = mode == 1;
            set("FullScreen");
        }
        intRow("Resolution scale", "ResolutionScale", 5, "%%");
        // A cap not in the list gives index 6, "custom". From there Left leads to 5, no cap, and
        // Right to 7 % 6 = 1, a cap of 60.
        int cap = static_cast<int>(std::find(kFrameCaps.begin(), kFrameCaps.end(), settings_.frameCap) - kFrameCaps.begin());
        auto capName = [](int i) {
            if (i >= static_cast<int>(kFrameCaps.size())) return std::string("custom");
            return kFrameCaps[i] ? std::to_string(kFrameCaps[i]) + " a second" : std::string("none");
        };
        if (choiceRow("Frame cap", cap, static_cast<int>(kFrameCaps.size()), capName)) {
            settings_.frameCap = kFrameCaps[cap];
            set("FrameCap");
        }
        flagRow("Vsync", "VSync");
        int quality = static_cast<int>(settings_.quality);
        if (choiceRow("Graphics quality", quality, 3, [](int i) { return std::string(qualityName(static_cast<Quality>(i))); })) {
            settings_.quality = static_cast<Quality>(quality);
            set(kQualityKey);
        }
        flagRow("On-screen controls", "OnScreenControls");
        for (const StoreSwitch& sw : switches_) switchRow(sw);
        intRow("Text size", "TextSize", 5, "%%");
        ImGui::EndTable();
    }
    ImGui::Spacing();
    ImGui::Separator();
    hint(rebindingHelp(padNames));
    bindingRows();
    ImGui::Spacing();
    if (chosen(ImGui::Button("Reset bindings to defaults"))) resetBindings();
    ImGui::SameLine();
    // close() only resets state, so the rest of this frame is still drawn and Begin() gets its
    // End().
    if (chosen(ImGui::Button("Back"))) close();
    hint(settingsHelp(padNames));
    ImGui::End();
    // Cleared last, since both the window focus and the first row's focus depend on it above.
    justOpened_ = false;
}

}  // namespace bc
