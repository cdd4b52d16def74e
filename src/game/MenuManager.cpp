/*
 * Prepares the main menu from stored settings and from statics shared with the play scene, then
 * answers its buttons. start() decides which panels and lock covers show and adds the best-time
 * labels. Choosing a level stores its number first, then runs a routine that waits, calls for an
 * ad and loads the play scene. Colour and mute live in the statics and not in the settings store,
 * so they pass between scenes but end with the process.
 */
#include "game/MenuManager.h"

#include <array>
#include <utility>
#include <variant>

#include "ads/AdsController.h"
#include "game/best_time.h"
#include "game/bike_paint.h"
#include "game/shared_state.h"
#include "platform/app_config.h"
#include "platform/engine.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace bc {

namespace {
constexpr const char* kName = "MenuManager";
// Order matters: onSelectCol takes a position counted from 1, so moving an entry changes the
// colour that an existing button's index gives.
constexpr std::array<const char*, 7> kBikeColors = {"#960000FF", "#096B00FF", "#00009FFF", "#969696FF",
                                                    "#000000FF", "#BFA000FF", "#963B00FF"};
}  // namespace

void MenuManager::describe(Fields<MenuManager>& f) {
    // Scenes call operations by these strings, and showBestTimes also searches for
    // "OnLevel_Select", so a rename there has to be made in both places.
    f.required("levelsPanel", &MenuManager::levelsPanel)
        .required("loadingPanel", &MenuManager::loadingPanel)
        .required("gamePlayPanel", &MenuManager::gamePlayPanel)
        .required("gameModePanel", &MenuManager::gameModePanel)
        .required("levels", &MenuManager::levels, kCovers)
        .required("soundBtn", &MenuManager::soundBtn)
        .required("playerBody", &MenuManager::playerBody)
        .required("tyreFront", &MenuManager::tyreFront)
        .required("tyreRear", &MenuManager::tyreRear)
        .required("PP", &MenuManager::PP)
        .op("PPController", &MenuManager::PPController)
        .op("onSelectCol", &MenuManager::onSelectCol)
        .op("onSound", &MenuManager::onSound)
        .op("OnLevel_Select", &MenuManager::OnLevel_Select)
        .op("BackBtn", &MenuManager::BackBtn)
        .op("OnRate", &MenuManager::OnRate)
        .op("OnMore", &MenuManager::OnMore)
        .op("onSettings", &MenuManager::onSettings);
}

void MenuManager::start() {
    SettingsStore& store = engine().settings();
    // Only the key's presence counts, not its text: the notice shows at each menu start until
    // PPController has stored something.
    PP->setActive(!store.hasKey(storeKeys::PP));
    engine().services().keepScreenAwake();
    if (engine().timeScale() < 1 || !sound) {
        engine().setTimeScale(1);
        engine().setVolume(1);
    }
    // The flag is read but not cleared here; onNextLevel in the play scene sets it and onMainMenu
    // resets it.
    if (activeLevelsPanel) {
        levelsPanel->setActive(true);
        gameModePanel->setActive(true);
        gamePlayPanel->setActive(false);
    }
    if (!store.hasKey(storeKeys::UnlockedLevelNumber)) store.setInt(storeKeys::UnlockedLevelNumber, 1);
    // More than 14 entries means the scene also covers level 16, so 15 are handled and further
    // ones ignored. Entry i hides once the unlocked number reaches i + 2: with 3 stored, entries 0
    // and 1 go, opening levels 2 and 3.
    const int covers = levels.size() > static_cast<std::size_t>(kCovers) ? kLastLevel - 1 : kCovers;
    for (int i = 0; i < covers; ++i)
        if (store.getInt(storeKeys::UnlockedLevelNumber) >= i + 2)
            levels[static_cast<std::size_t>(i)]->setActive(false);
    showBestTimes();
}

void MenuManager::showBestTimes() {
    // The level buttons are the ones whose click selects a level.
    std::vector<std::pair<const UIButton*, int>> tiles;
    // Buttons are gathered first and labelled afterwards, which keeps createObject out of the loop
    // over engine().objects(). A call whose argument is not an int is passed over.
    for (const GameObject* o : engine().objects()) {
        const UIButton* b = o->getComponent<UIButton>();
        if (!b) continue;
        for (const EventCall& c : b->onClick.calls)
            if (const int* level = std::get_if<int>(&c.arg); level && c.op == "OnLevel_Select") tiles.emplace_back(b, *level);
    }
    for (auto [button, level] : tiles) {
        const std::optional<int> ms = bestTimeMs(engine().settings(), level);
        if (!ms) continue;
        auto& text = engine().createObject("BestTime" + std::to_string(level), &button->gameObject()).addComponent<UIText>();
        text.anchor = button->anchor;
        text.x = button->x;
        // Sizes follow the button: at a height of 100, the label is 26 high and its y lies 32
        // beyond the button's.
        text.y = button->y + button->height * 0.32f;
        text.width = button->width - 4;
        text.height = button->height * 0.26f;
        text.textScale = 0.7f;
        text.color = {0.45f, 1, 0.5f, 1};
        text.layer = button->layer;
        text.text = formatRaceTime(*ms);
    }
}

void MenuManager::PPController() {
    PP->setActive(false);
    engine().settings().setString(storeKeys::PP, "Yes");
}

void MenuManager::onSelectCol(int index) {
    // Index 1 picks the first colour and 7 the last; anything else leaves the current colour
    // alone. The result goes into the shared static, which the play scene's start() paints from.
    if (index < 1 || index > static_cast<int>(kBikeColors.size())) return;
    parseHtmlColor(kBikeColors[static_cast<std::size_t>(index - 1)], color);
    ColorChange(color);
}

void MenuManager::ColorChange(Color myColor) { paintBike(playerBody, tyreFront, tyreRear, myColor, *this, kName); }

void MenuManager::onSound() {
    // The flag reads backwards: true means muted, so this branch turns the volume on again.
    if (sound) {
        engine().setVolume(1);
        soundBtn->setActive(true);
        sound = false;
    } else {
        engine().setVolume(0);
        soundBtn->setActive(false);
        sound = true;
    }
}

void MenuManager::OnLevel_Select(int index) {
    engine().settings().setInt(storeKeys::LevelNumber, index);
    startRoutine(LevelSelectionAds());
}

void MenuManager::BackBtn() { startRoutine(BackBtnAds()); }

void MenuManager::OnRate() { engine().services().openUrl(storeAppUrl(storeLinks())); }

void MenuManager::OnMore() { engine().services().openUrl(storeDeveloperUrl(storeLinks())); }

Routine MenuManager::LevelSelectionAds() {
    // The panel is never hidden here because the scene load ends the menu. The waits need running
    // game time, which start() ensures by raising a scale below 1.
    loadingPanel->setActive(true);
    co_await WaitSeconds{0.5f};
    AdsController::Instance(engine())->ShowInterstitial();
    co_await WaitSeconds{2.0f};
    engine().loadSceneAsync(sceneNames::GamePlay);
}

Routine MenuManager::BackBtnAds() {
    loadingPanel->setActive(true);
    co_await WaitSeconds{0.5f};
    AdsController::Instance(engine())->ShowInterstitial();
    co_await WaitSeconds{2.0f};
    // Unlike a level start, this routine stays in the menu, so it must take the panel down itself.
    loadingPanel->setActive(false);
}

}  // namespace bc
