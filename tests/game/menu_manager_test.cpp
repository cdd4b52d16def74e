/*
 * Drives the menu controller frame by frame in an engine without a window and checks what it
 * leaves in the settings, the shared flags, the scene objects and the recorded ad and link calls.
 * Most tests use a fixture that builds the menu's objects in code; start-up happens on the first
 * run, so whatever start-up must see is set before it and button operations are called after it.
 * The sound, level-list and colour flags are static and outlive an engine, so they are reset
 * before each menu is built. Delayed sequences are timed in real seconds, to within one frame.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ads/InitializeAds.h"
#include "ads/register.h"
#include "game/MenuManager.h"
#include "game/policypannel.h"
#include "game/game_test_support.h"
#include "game/register.h"
#include "platform/app_config.h"
#include "platform/presentation.h"

using namespace bc;
using Calls = std::vector<std::string>;

namespace {

// The menu scene's objects, made in code; the menu's first frame runs on the first run().
class MenuTest : public ::testing::Test {
protected:
    // The references are filled in before any frame runs, because the controller checks them at
    // start-up. The empty play scene exists so that a level selection has something to load.
    void SetUp() override {
        registerAdsComponents();
        registerGameFlowComponents();
        test::resetMenuFlags();
        assets.addScene("game-play", test::emptyScene("Game Play"));
        assets.use(e);
        Engine& en = *e;
        en.createObject("Ads").addComponent<InitializeAds>();
        GameObject& host = en.createObject("Menu");
        menu = &host.addComponent<MenuManager>();
        menu->levelsPanel = &en.createObject("levelsPanel");
        menu->loadingPanel = &en.createObject("loadingPanel");
        menu->gamePlayPanel = &en.createObject("gamePlayPanel");
        menu->gameModePanel = &en.createObject("gameModePanel");
        menu->levelsPanel->setActive(false);
        menu->loadingPanel->setActive(false);
        menu->gameModePanel->setActive(false);
        for (int i = 0; i < 15; ++i) menu->levels.push_back(&en.createObject("cover" + std::to_string(i)));
        menu->soundBtn = &en.createObject("soundBtn");
        menu->playerBody = &test::meshObject(en, "body", 1);
        menu->tyreFront = &test::meshObject(en, "front", 3);
        menu->tyreRear = &test::meshObject(en, "rear", 3);
        menu->PP = &en.createObject("PP");
        menu->PP->setActive(false);
    }

    Color bodyColor() const { return menu->playerBody->getComponent<MeshRenderer>()->materials[0].color; }
    // Tyres are painted on their third material, the body on its first.
    Color tyreColor(GameObject* t) const { return t->getComponent<MeshRenderer>()->materials[2].color; }
    std::vector<bool> coversShown() const { return test::activeStates(menu->levels); }

    test::TempAssets assets;
    test::HeadlessEngine e;
    // Belongs to the engine's object; the fixture only points at it.
    MenuManager* menu = nullptr;
};

// ---- start-up ----

TEST_F(MenuTest, FreshInstallShowsTheNoticeOpensLevelOneOnlyAndKeepsTheScreenAwake) {
    e.run(1);
    EXPECT_TRUE(menu->PP->activeSelf());
    EXPECT_EQ(e.settings->getInt("UnlockedLevelNumber"), 1);
    // With only level 1 open no cover goes, since the first cover in the list belongs to level 2.
    EXPECT_EQ(coversShown(), std::vector<bool>(15, true));
    EXPECT_TRUE(e.services->screenKeptAwake());
    EXPECT_FALSE(MenuManager::sound);
    EXPECT_FALSE(menu->levelsPanel->activeSelf()) << "pages as the scene has them";
    EXPECT_TRUE(menu->gamePlayPanel->activeSelf());
}

TEST_F(MenuTest, TheNoticeStaysHiddenOnceThePlayerAcceptedIt) {
    // SetUp leaves the notice off, so it is switched on here; otherwise the check would pass even
    // if start-up did nothing.
    menu->PP->setActive(true);
    e.settings->setString("PP", "No");  // only the key's presence counts
    e.run(1);
    EXPECT_FALSE(menu->PP->activeSelf());
}

TEST_F(MenuTest, AcceptingTheNoticeHidesItAndStoresYes) {
    e.run(1);
    menu->PPController();
    EXPECT_FALSE(menu->PP->activeSelf());
    EXPECT_EQ(e.settings->getString("PP"), "Yes");
}

TEST(MenuCovers, UnlockedLevelsLoseTheirCovers) {
    registerGameFlowComponents();
    registerAdsComponents();
    struct Case {
        int unlocked;
        int covers;  // entries in the scene's list; the 15th covers level 16
        int hidden;  // covers 0 .. hidden-1 go
    };
    // Cover i belongs to level i + 2, so unlocked - 1 covers go, limited by the list's length and
    // by 15. With 5 unlocked, covers 0 to 3 (levels 2 to 5) go; with 40 unlocked and 17 entries,
    // covers 15 and 16 stay.
    const Case cases[] = {
        {1, 15, 0}, {2, 15, 1}, {5, 15, 4}, {15, 15, 14},
        {16, 15, 15},  // level 16 opens when it is reached, not with level 15
        {40, 15, 15},
        {40, 14, 14},  // a scene that leaves level 16 uncovered
        {40, 17, 15},  // there is no level 17: entries past level 16's stay
    };
    for (Case k : cases) {
        test::resetMenuFlags();
        test::HeadlessEngine e;
        e.settings->setInt("UnlockedLevelNumber", k.unlocked);
        GameObject& host = e->createObject("Menu");
        auto& m = host.addComponent<MenuManager>();
        m.PP = &e->createObject("PP");
        for (int i = 0; i < k.covers; ++i) m.levels.push_back(&e->createObject("cover"));
        // Comes after the case's own covers, so that anything it appends lies behind the indexes
        // checked below.
        test::completeReferences(*e, m);
        e.run(1);
        for (int i = 0; i < k.covers; ++i)
            EXPECT_EQ(m.levels[static_cast<std::size_t>(i)]->activeSelf(), i >= k.hidden)
                << "unlocked " << k.unlocked << " with " << k.covers << " covers, cover " << i;
        // Start-up writes a number only when there is none; a stored one, even 40, stays as it is.
        EXPECT_EQ(e.settings->getInt("UnlockedLevelNumber"), k.unlocked);
    }
}

TEST_F(MenuTest, TheSharedFlagOpensTheLevelList) {
    // Set before the first frame, because start-up is where the flag is read.
    MenuManager::activeLevelsPanel = true;
    e.run(1);
    EXPECT_TRUE(menu->levelsPanel->activeSelf());
    EXPECT_TRUE(menu->gameModePanel->activeSelf());
    EXPECT_FALSE(menu->gamePlayPanel->activeSelf());
    EXPECT_TRUE(MenuManager::activeLevelsPanel) << "not reset here";
}

TEST_F(MenuTest, AShortCoverListIsAnErrorNamingTheField) {
    // Shortened before the first frame, with enough levels unlocked that start-up would need
    // entries beyond the tenth.
    menu->levels.resize(10);
    e.settings->setInt("UnlockedLevelNumber", 16);
    try {
        e.run(1);
        FAIL() << "expected an error";
    } catch (const SceneError& err) {
        // Only this part of the message is compared, so the text around it may change freely.
        EXPECT_NE(std::string(err.what()).find("object 'Menu': component 'MenuManager': field 'levels' has 10 entries"),
                  std::string::npos)
            << err.what();
    }
}

// ---- colours ----

TEST_F(MenuTest, ColourSelectionForIndexesZeroToEight) {
    e.run(1);
    const Color none{0, 0, 0, 0};
    // Indexed by the button's argument. Entries 0 and 8 are empty because those indexes lie
    // outside the seven colours and must change nothing.
    const std::optional<Color> expected[] = {
        std::nullopt,
        Color{150 / 255.f, 0, 0, 1},
        Color{9 / 255.f, 107 / 255.f, 0, 1},
        Color{0, 0, 159 / 255.f, 1},
        Color{150 / 255.f, 150 / 255.f, 150 / 255.f, 1},
        Color{0, 0, 0, 1},
        Color{191 / 255.f, 160 / 255.f, 0, 1},
        Color{150 / 255.f, 59 / 255.f, 0, 1},
        std::nullopt,
    };
    for (int index = 0; index <= 8; ++index) {
        // Start each case from a known paint, so "unchanged" can be seen.
        MenuManager::color = none;
        // Paints the bike without storing the colour as the player's choice; if it did store it,
        // index 0 would find 0.5 in the shared colour instead of zeros.
        menu->ColorChange(Color{0.5f, 0.5f, 0.5f, 0.5f});
        menu->onSelectCol(index);
        const Color want = expected[index].value_or(none);
        // An index without a colour leaves two different values behind: zeros in the shared choice
        // and the grey 0.5 on the bike.
        const Color paint = expected[index].value_or(Color{0.5f, 0.5f, 0.5f, 0.5f});
        EXPECT_EQ(MenuManager::color, want) << "index " << index;
        EXPECT_EQ(bodyColor(), paint) << "index " << index;
        EXPECT_EQ(tyreColor(menu->tyreFront), paint) << "index " << index;
        EXPECT_EQ(tyreColor(menu->tyreRear), paint) << "index " << index;
    }
    // Only the painted materials change.
    EXPECT_EQ(menu->tyreFront->getComponent<MeshRenderer>()->materials[0].color, Material{}.color);
}

TEST_F(MenuTest, ATyreWithTooFewMaterialsIsAnErrorNamingIt) {
    e.run(1);
    // Two materials leave no index 2 to paint. The list is cut after start-up, so the error must
    // come from the colour selection itself.
    menu->tyreRear->getComponent<MeshRenderer>()->materials.resize(2);
    EXPECT_THROW(menu->onSelectCol(1), SceneError);
}

// ---- sound ----

TEST_F(MenuTest, TheSoundToggle) {
    e.run(1);
    ASSERT_FALSE(MenuManager::sound);
    menu->onSound();
    EXPECT_TRUE(MenuManager::sound);
    EXPECT_EQ(e->volume(), 0.0f);
    EXPECT_FALSE(menu->soundBtn->activeSelf());
    menu->onSound();
    EXPECT_FALSE(MenuManager::sound);
    EXPECT_EQ(e->volume(), 1.0f);
    EXPECT_TRUE(menu->soundBtn->activeSelf());
}

TEST_F(MenuTest, AMutedPlayerArrivingAtNormalSpeedStaysMutedAndTheFirstPressUnmutes) {
    // Flag, volume and button are put in the state a muted player brings back from another scene.
    // The time scale is left at 1, so start-up has no reason to restore the volume.
    MenuManager::sound = true;
    e->setVolume(0);
    menu->soundBtn->setActive(false);
    e.run(1);
    EXPECT_EQ(e->volume(), 0.0f);
    EXPECT_FALSE(menu->soundBtn->activeSelf()) << "the scene's own state";
    menu->onSound();
    EXPECT_EQ(e->volume(), 1.0f);
    EXPECT_FALSE(MenuManager::sound);
}

// ---- level selection and back ----

TEST_F(MenuTest, LevelSelectionWritesAtOnceAndLoadsGamePlayAfterTwoAndAHalfSeconds) {
    // Each value gets its own engine, because the selection ends by loading another scene and the
    // menu built here is not used again.
    for (int adsSwitch : {0, 1, -1, 7}) {  // any value but 0 switches the ads off
        SCOPED_TRACE("isAdsPlay " + std::to_string(adsSwitch));
        test::HeadlessEngine f;
        assets.use(f);
        f.settings->setInt("isAdsPlay", adsSwitch);
        f->createObject("Ads").addComponent<InitializeAds>();
        auto& m = f->createObject("Menu").addComponent<MenuManager>();
        m.loadingPanel = &f->createObject("loading");
        m.loadingPanel->setActive(false);
        m.PP = &f->createObject("PP");
        for (int i = 0; i < 14; ++i) m.levels.push_back(&f->createObject("cover"));
        test::completeReferences(*f, m);
        f.run(1);
        // Drops the calls made during start-up, so that the first one seen later belongs to the
        // level selection.
        f.ads->takeActions();

        const double t0 = f->time().realtimeSinceStartup;
        m.OnLevel_Select(5);
        // Checked before another frame runs: the level number and the loading cover must not wait
        // for the delayed part.
        EXPECT_EQ(f.settings->getInt("LevelNumber"), 5);
        EXPECT_TRUE(m.loadingPanel->activeSelf());
        // Gives -1 when a whole second passes without an ad call, which is the expected result
        // with the ads switched off.
        const double asked = test::secondsUntil(f, [&] { return !f.ads->actions().empty(); }, 1.0);
        if (adsSwitch == 0) {
            EXPECT_NEAR(asked, 0.5, test::kFrame);
            EXPECT_EQ(f.ads->actions(), (Calls{"interstitial.show", "interstitial.destroy", "interstitial.create",
                                               "interstitial.load"}));
        } else {
            EXPECT_EQ(asked, -1) << "ads switched off: nothing shown or requested";
        }
        test::secondsUntil(f, [&] { return f->sceneName() == "Game Play"; }, 3.0);
        // Measured from the press and not from the end of the first wait, so the 2.5 s holds
        // whether that wait stopped at 0.5 s or ran its full second.
        EXPECT_NEAR(f->time().realtimeSinceStartup - t0, 2.5, test::kFrame);
    }
}

TEST_F(MenuTest, TheBackSequenceCoversForTwoAndAHalfSecondsAndLoadsNothing) {
    e.run(1);
    e.ads->takeActions();
    menu->BackBtn();
    EXPECT_TRUE(menu->loadingPanel->activeSelf());
    const double asked = test::secondsUntil(e, [&] { return !e.ads->actions().empty(); }, 1.0);
    EXPECT_NEAR(asked, 0.5, test::kFrame);
    const double hidden = test::secondsUntil(e, [&] { return !menu->loadingPanel->activeSelf(); }, 3.0);
    // The second wait starts where the first ended: 0.5 s to the ad and about 2.0 s more until the
    // cover goes.
    EXPECT_NEAR(asked + hidden, 2.5, test::kFrame);
    EXPECT_FALSE(e->sceneLoadPending());
    EXPECT_EQ(e->sceneName(), "");
}

// A second press does not cancel the first sequence; both run on, and the later press owns the
// stored level number.
TEST_F(MenuTest, TwoLevelPressesRunTwoSequencesAndTheLaterWins) {
    e.run(1);
    menu->OnLevel_Select(3);
    e.runFor(0.25f);
    menu->OnLevel_Select(7);
    EXPECT_EQ(e.settings->getInt("LevelNumber"), 7);
    e.ads->takeActions();
    // The ad calls are due 0.25 s and 0.5 s into this stretch, and it ends before either sequence
    // reaches its load at 2.5 s.
    e.runFor(1.0f);
    int shown = 0;
    // Each interstitial shown is followed by creating the next one, so counting creations counts
    // the sequences that got that far.
    for (auto& c : e.ads->actions()) shown += c == "interstitial.create" ? 1 : 0;
    EXPECT_EQ(shown, 2);
}

// ---- links ----

TEST_F(MenuTest, TheStoreLinksOpenTheConfiguredPages) {
    e.run(1);
    menu->OnRate();
    menu->OnMore();
    ASSERT_EQ(e.services->opened.size(), 2u);
    EXPECT_EQ(e.services->opened[0], storeAppUrl(storeLinks()));
    EXPECT_EQ(e.services->opened[1], storeDeveloperUrl(storeLinks()));
    // A search from the end limited to position 0 finds the text only at the very start.
    EXPECT_EQ(e.services->opened[0].rfind("https://", 0), 0u);
    EXPECT_NE(e.services->opened[0].find("/store/apps/details?id="), std::string::npos);
    EXPECT_NE(e.services->opened[1].find("/store/apps/developer?id="), std::string::npos);
}

TEST_F(MenuTest, ThePolicyPanelOpensTheAddressItIsGivenAsOneArgumentAndOnlyAWebAddress) {
    auto& panel = e->createObject("Policy").addComponent<policypannel>();
    const ComponentType* t = ComponentRegistry::instance().find("policypannel");
    ASSERT_NE(t, nullptr);
    struct Case {
        std::string url;
        bool opened;
    };
    // The first address is full of characters a shell would act on and must arrive unchanged as
    // one argument. The others fail on their scheme, or on a line break inside an otherwise good
    // address.
    const Case cases[] = {
        {"https://example.com/privacy?a=1&b=$(rm -rf x);echo", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/\n", false},
    };
    for (const Case& c : cases) {
        e.services->opened.clear();
        e.services->refused.clear();
        // Goes through the registered operation by name, as a scene button's click does, so the
        // registration and the passing of the argument are tested too.
        callOperation(panel, *t, "openlink", OpArg{c.url});
        // Each address must end up in exactly one of the two lists, so a refusal is recorded and
        // not silently dropped.
        EXPECT_EQ(e.services->opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        EXPECT_EQ(e.services->refused, c.opened ? std::vector<std::string>{} : std::vector<std::string>{c.url}) << c.url;
    }
}

}  // namespace
