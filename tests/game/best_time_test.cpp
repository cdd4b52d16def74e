// Best times: kept only when beaten, in whole milliseconds, shown on the level buttons.
#include <gtest/gtest.h>

#include "engine/headless/memory_settings.h"
#include "game/MenuManager.h"
#include "game/best_time.h"
#include "game/game_test_support.h"
#include "game/register.h"
#include "ads/register.h"
#include "platform/presentation.h"

using namespace bc;

namespace {

// The steps share one store and run in order, so each expected result depends on the best time the
// steps before it left behind.
TEST(BestTime, KeptWhenFirstOrBeatenAndNeverForANonsenseTime) {
    struct Step {
        double seconds;
        bool kept;
        int best;  // ms afterwards
    };
    // Seconds become whole milliseconds before they are compared: 35.0504 s gives 35050, which
    // only equals the stored best and is refused, while 35.0494 s gives 35049 and wins. A positive
    // time below one millisecond is stored as 1, as 0.0001 s shows.
    const Step steps[] = {{35.05006841942668, true, 35050}, {36, false, 35050}, {35.0504, false, 35050},
                          {35.0494, true, 35049}, {0, false, 35049}, {-3, false, 35049},
                          {std::nan(""), false, 35049}, {1e9, false, 35049}, {0.0001, true, 1}};
    MemorySettings store;
    for (const Step& s : steps) {
        EXPECT_EQ(recordBestTime(store, 4, s.seconds), s.kept) << s.seconds;
        EXPECT_EQ(store.getInt("BestTime.4"), s.best) << s.seconds;
    }
    // Level 5 has no entry yet, and the times kept for level 4 must not show through.
    EXPECT_FALSE(bestTimeMs(store, 5));
    store.setString("BestTime.5", "fast");
    EXPECT_FALSE(bestTimeMs(store, 5)) << "a text is no time";
    // The unreadable text counts as no best at all, so 20 s is kept as a first time.
    EXPECT_TRUE(recordBestTime(store, 5, 20));
}

TEST(BestTime, ReadsAsMinutesSecondsAndHundredths) {
    // Rounding to hundredths comes before the split into minutes: 5 ms goes up to 0.01, and 59999
    // ms becomes 60.00 s, which carries to 1:00.00 instead of reading 0:60.00. Minutes run on past
    // 59 with no hours.
    const std::pair<int, const char*> cases[] = {{1, "0:00.00"}, {5, "0:00.01"}, {35050, "0:35.05"}, {59999, "1:00.00"},
                                                 {112340, "1:52.34"}, {6000000, "100:00.00"}};
    for (auto [ms, text] : cases) EXPECT_EQ(formatRaceTime(ms), text) << ms;
}

TEST(BestTime, TheLevelButtonsOfLevelsWithOneShowIt) {
    registerAdsComponents();
    registerGameFlowComponents();
    test::resetMenuFlags();
    test::HeadlessEngine e;
    Engine& en = *e;
    GameObject& host = en.createObject("Menu");
    MenuManager& menu = host.addComponent<MenuManager>();
    for (const char* panel : {"levelsPanel", "loadingPanel", "gamePlayPanel", "gameModePanel", "soundBtn", "PP"})
        en.createObject(panel);
    menu.levelsPanel = en.findByName("levelsPanel");
    menu.loadingPanel = en.findByName("loadingPanel");
    menu.gamePlayPanel = en.findByName("gamePlayPanel");
    menu.gameModePanel = en.findByName("gameModePanel");
    menu.soundBtn = en.findByName("soundBtn");
    menu.PP = en.findByName("PP");
    for (int i = 0; i < 15; ++i) menu.levels.push_back(&en.createObject("cover" + std::to_string(i)));
    menu.playerBody = &test::meshObject(en, "body", 1);
    menu.tyreFront = &test::meshObject(en, "front", 3);
    menu.tyreRear = &test::meshObject(en, "rear", 3);
    std::vector<UIButton*> tiles;
    for (int level : {1, 2, 3}) {
        UIButton& b = en.createObject("Level" + std::to_string(level) + "Button").addComponent<UIButton>();
        // The tiles stand 130 apart at -325, -195 and -65, so a label placed on the wrong tile
        // fails the x comparison below.
        b.x = -455.0f + 130 * level;
        b.y = -60;
        b.width = b.height = 110;
        b.onClick.calls = {{host.id(), "MenuManager", "OnLevel_Select", level}};
        tiles.push_back(&b);
    }
    // A button that plays no level, with a number for its argument.
    en.createObject("Other").addComponent<UIButton>().onClick.calls = {{host.id(), "MenuManager", "onSelectCol", 1}};
    e.settings->setInt("BestTime.1", 35050);
    e.settings->setInt("BestTime.3", 112340);
    // No button selects level 9, so this time has nowhere to appear.
    e.settings->setInt("BestTime.9", 1000);
    e.run(1);

    // A tile without a best time has no child at all, which reads here as an empty string.
    auto shown = [&](const UIButton& b) {
        const auto& children = b.gameObject().transform().children();
        return children.empty() ? std::string() : children[0]->getComponent<UIText>()->text;
    };
    EXPECT_EQ(shown(*tiles[0]), "0:35.05");
    EXPECT_EQ(shown(*tiles[1]), "") << "level 2 has no best time";
    EXPECT_EQ(shown(*tiles[2]), "1:52.34");
    EXPECT_TRUE(en.findByName("Other")->transform().children().empty());
    const UIText& t = *tiles[2]->gameObject().transform().children()[0]->getComponent<UIText>();
    EXPECT_EQ(t.x, tiles[2]->x) << "on its own tile";
    EXPECT_GT(t.y, tiles[2]->y) << "under the level's number";
}

}  // namespace
