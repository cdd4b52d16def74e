// The "Main Menu" scene: the first page, the game-mode page, the level list with its lock
// covers, the colours, sound, settings and store buttons, the privacy notice and the displayed bike.
#include <string>

#include "tools/worldgen/models.h"
#include "tools/worldgen/scenes.h"

namespace worldgen {

namespace {

// Translucent, so whatever lies beneath the mode page still shows. The level list uses its own
// opaque colour instead.
const Rgba kPage{0.04f, 0.05f, 0.08f, 0.55f};
const Rgba kLock{0.02f, 0.02f, 0.03f, 0.86f};

// The colours of onSelectCol 1 to 7, for the buttons' faces.
const Rgba kSwatches[7] = {
    {150 / 255.f, 0, 0, 1}, {9 / 255.f, 107 / 255.f, 0, 1}, {0, 0, 159 / 255.f, 1}, {150 / 255.f, 150 / 255.f, 150 / 255.f, 1},
    {0, 0, 0, 1}, {191 / 255.f, 160 / 255.f, 0, 1}, {150 / 255.f, 59 / 255.f, 0, 1},
};

constexpr const char* kPolicyUrl = "https://bikechase.example.com/privacy";

// The target is found by name: both strings must match the root object and the component that
// mainMenuScene() creates, or the buttons have nothing to call.
J menu(const std::string& op) { return call("MenuManager", "MenuManager", op); }
J menu(const std::string& op, int arg) { return call("MenuManager", "MenuManager", op, arg); }

// The mark under the chosen colour's swatch; each swatch's click moves it there.
std::string colourMark(int i) { return "ColourMark" + std::to_string(i); }
// Swatches stand 90 apart about the centre: i = 1 gives -270, 4 gives 0 and 7 gives 270. At a
// button width of 70 that leaves gaps of 20. The marks use the same x, so they stay aligned with
// their swatches.
float swatchX(int i) { return -270 + 90.0f * static_cast<float>(i - 1); }

// The sound switch: ON and OFF side by side, the one in force lit. The indicator that the menu
// shows while the sound is on lies over the switch's OFF state.
constexpr float kSwitchY = 110, kOnX = 157, kOffX = 211, kHalf = 52;
// Must stay opaque: the indicator's track uses it to hide the lit OFF label lying beneath.
const Rgba kSwitchTrack{0.1f, 0.11f, 0.14f, 1};
const Rgba kDim{0.5f, 0.52f, 0.58f, 1};

// kHalf is the full width of one half. The centres are 54 apart and each half is 52 wide, which
// leaves a gap of 2; the track, at 2 * 52 + 4 = 108, leaves 1 at either end. This OFF state sits
// on layers 3 and 4 and stays in place, while the indicator is what gets switched.
Obj soundSwitch() {
    Obj track("SoundSwitch");
    track.comp(uiPanel({(kOnX + kOffX) / 2, kSwitchY, 2 * kHalf + 4, 44, "top-left"}, kSwitchTrack, 3));
    track.child(Obj("SoundOnDim").comp(uiText({kOnX, kSwitchY, kHalf, 40, "top-left"}, "ON", 0.8f, kDim, 4)));
    track.child(Obj("SoundOffLit").comp(uiPanel({kOffX, kSwitchY, kHalf, 40, "top-left"}, {0.78f, 0.2f, 0.14f, 1}, 4, "OFF")));
    return track;
}

// Same rectangles as soundSwitch(), on layers 5 and 6, so it covers the OFF state exactly. Move or
// resize the two together.
Obj soundOnIndicator() {
    Obj on("SoundOnIndicator");
    on.comp(uiPanel({(kOnX + kOffX) / 2, kSwitchY, 2 * kHalf + 4, 44, "top-left"}, kSwitchTrack, 5));
    on.child(Obj("SoundOnLit").comp(uiPanel({kOnX, kSwitchY, kHalf, 40, "top-left"}, {0.2f, 0.72f, 0.3f, 1}, 6, "ON")));
    on.child(Obj("SoundOffDim").comp(uiText({kOffX, kSwitchY, kHalf, 40, "top-left"}, "OFF", 0.8f, kDim, 6)));
    return on;
}

Obj firstPage() {
    Obj p("FirstPage");
    p.comp(uiPanel({0, 0, 1280, 720, "stretch"}, {0, 0, 0, 0}, 0));
    p.child(Obj("Title").comp(uiText({0, 70, 800, 90, "top"}, "BIKE CHASE", 3.0f, {1, 0.8f, 0.2f, 1})));
    p.child(button("PlayButton", {0, 250, 300, 80, "bottom"}, "PLAY",
                   J::array({show("FirstPage", false), show("ModePage", true)}), kAccent));
    // Each click sends the colour number and then sets all seven marks, so exactly one stays lit
    // whichever was lit before. For i = 3, mark 3 is shown and the other six are hidden. Colours
    // count from 1, hence the i - 1 into kSwatches.
    for (int i = 1; i <= 7; ++i) {
        J onClick = J::array({menu("onSelectCol", i)});
        for (int k = 1; k <= 7; ++k) onClick.push_back(show(colourMark(k), k == i));
        p.child(button("ColourButton" + std::to_string(i), {swatchX(i), 140, 70, 50, "bottom"}, "", onClick, kSwatches[i - 1]));
    }
    // The marks start hidden, so this scene by itself points to no colour until a swatch is
    // clicked.
    for (int i = 1; i <= 7; ++i)
        p.child(Obj(colourMark(i)).active(false).comp(uiPanel({swatchX(i), 103, 60, 8, "bottom"}, {1, 1, 1, 1}, 2)));
    // Below the ad banner, which takes the top-left corner.
    p.child(button("SoundButton", {70, kSwitchY, 100, 60, "top-left"}, "SOUND", J::array({menu("onSound")})));
    p.child(soundSwitch());
    p.child(soundOnIndicator());
    p.child(button("SettingsButton", {70, 180, 120, 60, "top-left"}, "SETTINGS", J::array({menu("onSettings")})));
    p.child(button("RateButton", {70, 60, 100, 60, "top-right"}, "RATE", J::array({menu("OnRate")})));
    p.child(button("MoreButton", {190, 60, 100, 60, "top-right"}, "MORE", J::array({menu("OnMore")})));
    return p;
}

Obj modePage() {
    Obj p("ModePage");
    // Starts hidden. PLAY hides the first page as it shows this one, so the two are not meant to
    // be seen together even though they share layers 5 and 6.
    p.active(false).comp(uiPanel({0, 0, 1280, 720, "stretch"}, kPage, 5));
    p.child(Obj("ModeTitle").comp(uiText({0, 90, 800, 70, "top"}, "CHOOSE A MODE", 2.0f, {1, 1, 1, 1}, 6)));
    p.child(button("CareerButton", {0, -20, 360, 90}, "CHASE CAREER",
                   J::array({show("LevelsPage", true), show("ModePage", false)}), kAccent));
    p.child(backButton("ModeBackButton", {90, 60, 140, 60, "bottom-left"}, "BACK",
                   J::array({menu("BackBtn"), show("ModePage", false), show("FirstPage", true)})));
    return p;
}

// Lays out levels 1 to 16 in two rows of eight, counting from 1. Level 1 gives (-455, -60), level
// 8 gives (455, -60), and level 9 wraps to (-455, 90). Buttons and lock covers both take their
// place from here, so a cover always fits its button.
Rect levelRect(int n) {
    const int row = (n - 1) / 8, col = (n - 1) % 8;
    return {-455 + 130.0f * static_cast<float>(col), -60 + 150.0f * static_cast<float>(row), 110, 110};
}

Obj levelsPage() {
    Obj p("LevelsPage");
    // Opaque: the menu may open it over the mode page, which must not show through.
    p.active(false).comp(uiPanel({0, 0, 1280, 720, "stretch"}, {0.03f, 0.04f, 0.07f, 1}, 20));
    p.child(Obj("LevelsTitle").comp(uiText({0, 70, 800, 70, "top"}, "SELECT A LEVEL", 2.0f, {1, 1, 1, 1}, 21)));
    // The level number passed on click is the one on the label, counted from 1.
    for (int n = 1; n <= 16; ++n) {
        Obj b("Level" + std::to_string(n) + "Button");
        b.comp(uiButton(levelRect(n), std::to_string(n), J::array({menu("OnLevel_Select", n)}), kButton, 22));
        p.child(b);
    }
    // Covers over the buttons of levels 2 to 16; the menu lifts those the player has reached.
    auto cover = [](int n) {
        Obj c("Lock" + std::to_string(n));
        c.comp(uiPanel(levelRect(n), kLock, 23, "LOCKED"));
        return c;
    };
    // Layer 23 puts the covers above the buttons on 22. Level 1 has none, so it is open from the
    // start.
    for (int n = 2; n <= 16; ++n) p.child(cover(n));
    p.child(backButton("LevelsBackButton", {90, 60, 140, 60, "bottom-left"}, "BACK",
                   J::array({menu("BackBtn"), show("LevelsPage", false), show("ModePage", true)}), kButton));
    return p;
}

// Unlike the mode and level pages it starts active, and its layers 40 to 42 keep it above them.
Obj privacyPanel() {
    Obj p("PrivacyPanel");
    p.comp(uiPanel({0, 0, 760, 420}, {0.08f, 0.09f, 0.12f, 0.97f}, 40));
    p.child(Obj("PrivacyText").comp(uiText({0, -90, 700, 160},
                                           "We use advertising services that may collect data about your device "
                                           "to show ads. Please read our privacy policy.",
                                           1.0f, {1, 1, 1, 1}, 41)));
    // First, so that the focus starts on it.
    p.child(button("AcceptButton", {0, 130, 300, 70}, "ACCEPT", J::array({menu("PPController")}), kAccent));
    // This button calls a component on itself, so the object name in the call must equal its own,
    // and the component's spelling must match in both places.
    Obj link("PolicyLinkButton");
    link.comp(uiButton({0, 40, 360, 60}, "PRIVACY POLICY",
                       J::array({call("PolicyLinkButton", "policypannel", "openlink", kPolicyUrl)}), kButton, 42));
    link.comp(component("policypannel"));
    p.child(link);
    return p;
}

// The "Menu" prefix yields the names MenuBikeBody, MenuTyreFront and MenuTyreRear that the manager
// refers to. Passing false for colliders also leaves out the bike's and the rider's animators, so
// the model stands still.
Obj displayedBike() {
    Obj b("MenuBike");
    b.pos({0, 0, 0}).rot({0, 210, 0});
    b.child(bikeMainBody("Menu", true, false));
    return b;
}

}  // namespace

// The manager is wired to the rest by object name, so renaming a page, cover or bike part means
// changing its refTo() here as well as any show() that names it.
J mainMenuScene() {
    std::vector<Obj> roots;

    Obj manager("MenuManager");
    J m = component("MenuManager");
    m["levelsPanel"] = refTo("LevelsPage");
    m["loadingPanel"] = refTo("MenuLoadingCover");
    m["gamePlayPanel"] = refTo("FirstPage");
    m["gameModePanel"] = refTo("ModePage");
    // Order matters: entry 0 is Lock2, so the cover of level n is entry n - 2, and there are 15 in
    // all.
    J covers = J::array();
    for (int n = 2; n <= 16; ++n) covers.push_back(refTo("Lock" + std::to_string(n)));
    m["levels"] = covers;
    // This is the lit ON overlay, not the button labelled SOUND.
    m["soundBtn"] = refTo("SoundOnIndicator");
    m["playerBody"] = refTo("MenuBikeBody");
    m["tyreFront"] = refTo("MenuTyreFront");
    m["tyreRear"] = refTo("MenuTyreRear");
    m["PP"] = refTo("PrivacyPanel");
    manager.comp(m);
    roots.push_back(manager);

    Obj ads("Ads");
    ads.comp(component("InitializeAds"));
    roots.push_back(ads);

    Obj sun("Sun");
    sun.rot({45, 30, 0});
    J l = light(1.2f, {1, 0.97f, 0.92f, 1}, 100);
    l["directional"] = true;
    sun.comp(l);
    roots.push_back(sun);
    roots.push_back(Obj("SpotLight").pos({1.5f, 4, -2}).comp(light(3, {1, 0.9f, 0.75f, 1}, 12)));

    Obj cam("MenuCamera");
    // Pitched down 10 degrees from 4.2 away, the view's centre passes the bike at a height of
    // about 1.5 - 4.2 * tan(10°) = 0.76, near the middle of its body.
    cam.pos({0, 1.5f, -4.2f}).rot({10, 0, 0});
    J c = component("Camera");
    c["fieldOfView"] = 50;
    cam.comp(c);
    roots.push_back(cam);

    // A turntable: the cylinder's axis stood upright.
    roots.push_back(Obj("Showroom").pos({0, -0.05f, 0}).rot({0, 0, 90}).scale({0.1f, 6, 6})
                        .comp(mesh("cylinder", {{kDarkGrey, "metal"}})));
    // The turntable is 0.1 thick and centred at -0.05, so its top lies at height 0, where the
    // bike's origin is.
    roots.push_back(displayedBike());
    roots.push_back(Obj("Music").comp(audio("music_menu", "music", 0.8f, true, true)));

    Obj canvas("Canvas");
    canvas.child(firstPage());
    canvas.child(modePage());
    canvas.child(levelsPage());
    canvas.child(privacyPanel());
    // Layers 60 and 61 put it above everything else on the canvas, the privacy notice included. It
    // starts hidden, and the manager holds it as loadingPanel.
    Obj loading("MenuLoadingCover");
    loading.active(false).comp(uiPanel({0, 0, 1280, 720, "stretch"}, {0, 0, 0, 0.92f}, 60));
    loading.child(Obj("MenuLoadingText").comp(uiText({0, 0, 400, 60}, "LOADING...", 1.6f, {1, 1, 1, 1}, 61)));
    canvas.child(loading);
    roots.push_back(canvas);
    return scene("Main Menu", roots);
}

// Paths are relative to ASSET_DIR, whose scenes and templates folders must already exist, as
// main() only opens files. The documents must come out identical on every run, because --check
// compares the text byte for byte.
std::vector<std::pair<std::string, J>> generatedFiles() {
    const City city = City::build();
    return {
        {"scenes/game-play.json", gamePlayScene(city)},
        {"scenes/main-menu.json", mainMenuScene()},
        {"templates/PoliceCar.json", policeCarTemplate()},
        {"templates/CheckpointGate.json", checkpointGateTemplate()},
    };
}

}  // namespace worldgen
