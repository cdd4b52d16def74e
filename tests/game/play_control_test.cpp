/*
 * Checks the play scene's controls: start-up, the camera cycle, pause and resume, leaving a level,
 * and the keys that press scene buttons. Most tests build the controls in a windowless engine, run
 * one frame so that start-up is over, call an operation, then step frames until its delayed
 * effects show. Tables that need a fresh start build a new engine for each case and reset the
 * static menu flags first, since sound, colour and the level-list flag are shared between menu and
 * play. The key tests add a small canvas of panels and buttons and ask which button a key would
 * press, so the result depends on what is shown and not covered.
 */
#include <gtest/gtest.h>

#include "ads/InitializeAds.h"
#include "engine/render/ui_focus.h"
#include "ads/register.h"
#include "game/GamePlayManager.h"
#include "game/front_end_controls.h"
#include "game/MenuManager.h"
#include "game/game_test_support.h"
#include "game/register.h"
#include "platform/presentation.h"

using namespace bc;
using Calls = std::vector<std::string>;

namespace {

// The scene buttons the window's keys stand for, as the game hands them to it.
const ButtonKeys kKeys = [] {
    // Taken from the game's own setup instead of being listed here, so the key tests follow the
    // operations the game really binds.
    FrontEndControls c;
    addGameControls(c);
    return c.buttonKeys;
}();

// One full round of an interstitial: the loaded one is shown and destroyed, then the next is
// created and loaded. Two sequences side by side therefore give eight calls.
const Calls kInterstitial = {"interstitial.show", "interstitial.destroy", "interstitial.create", "interstitial.load"};

class PlayControlTest : public ::testing::Test {
protected:
    // Both scenes a level can be left for exist as empty files, so that a load can finish and be
    // seen by the scene's name.
    void SetUp() override {
        registerAdsComponents();
        registerGameFlowComponents();
        test::resetMenuFlags();
        assets.addScene("game-play", test::emptyScene("Game Play"));
        assets.addScene("main-menu", test::emptyScene("Main Menu"));
        assets.use(e);
        gpm = &addPlayControls(e);
    }

    // Static and given its engine, so that a table can build the same controls in a new engine for
    // each case. The returned reference belongs to that engine and ends with it.
    static GamePlayManager& addPlayControls(test::HeadlessEngine& h) {
        Engine& en = *h;
        en.createObject("Ads").addComponent<InitializeAds>();
        auto& g = en.createObject("Controls").addComponent<GamePlayManager>();
        g.playerBody = &test::meshObject(en, "body");
        g.tyreFront = &test::meshObject(en, "front");
        g.tyreRear = &test::meshObject(en, "rear");
        g.loading = &en.createObject("loading");
        // Off at the start, so that a loading cover seen later was raised by an operation.
        g.loading->setActive(false);
        for (int i = 0; i < 4; ++i) g.camera.push_back(&en.createObject("view" + std::to_string(i)));
        return g;
    }

    std::vector<bool> views() const { return test::activeStates(gpm->camera); }

    test::TempAssets assets;
    test::HeadlessEngine e;
    GamePlayManager* gpm = nullptr;
};

// ---- first frame ----

TEST_F(PlayControlTest, FirstFramePaintsTheChosenColourAndSetsTheCycleToOne) {
    MenuManager::color = Color{0.25f, 0.5f, 0.75f, 1};
    // Any value but 1 would do; it shows that start-up sets the position and does not merely keep
    // the default.
    gpm->temp = 3;
    e.run(1);
    EXPECT_EQ(gpm->temp, 1);
    EXPECT_EQ(gpm->playerBody->getComponent<MeshRenderer>()->materials[0].color, MenuManager::color);
    EXPECT_EQ(gpm->tyreFront->getComponent<MeshRenderer>()->materials[2].color, MenuManager::color);
    EXPECT_EQ(gpm->tyreRear->getComponent<MeshRenderer>()->materials[2].color, MenuManager::color);
}

// The controls paint without asking whether a colour was chosen, so the zeros of a fresh launch
// reach the bike, alpha included.
TEST_F(PlayControlTest, WithNoColourChosenTheBikeIsPaintedAllZero) {
    e.run(1);
    EXPECT_EQ(gpm->playerBody->getComponent<MeshRenderer>()->materials[0].color, (Color{0, 0, 0, 0}));
}

// The menu restores speed and sound when the scale is below 1, the play scene only when it is
// exactly 0; both whenever the player has not muted.
TEST(ArrivalRules, TimeScaleAndVolumeOnArrivalInEachScene) {
    registerAdsComponents();
    registerGameFlowComponents();
    struct Case {
        float scale;
        bool muted;
        bool menuRestores, playRestores;
    };
    // Without mute both scenes restore at any scale. With mute the scale decides: 0 restores in
    // both, 0.5 is below 1 and restores only in the menu, and 1 or 2 leaves everything alone in
    // both.
    const Case cases[] = {
        {0.0f, false, true, true},  {0.0f, true, true, true},   {0.3f, false, true, true},
        {0.5f, true, true, false},  {1.0f, true, false, false}, {1.0f, false, true, true},
        {2.0f, true, false, false},
    };
    for (const Case& k : cases) {
        for (bool menuScene : {true, false}) {
            SCOPED_TRACE(std::string(menuScene ? "menu" : "play") + " scale " + std::to_string(k.scale) +
                         (k.muted ? " muted" : " sound on"));
            test::resetMenuFlags();
            MenuManager::sound = k.muted;
            test::HeadlessEngine h;
            if (menuScene) {
                auto& m = h->createObject("Menu").addComponent<MenuManager>();
                m.PP = &h->createObject("PP");
                for (int i = 0; i < 14; ++i) m.levels.push_back(&h->createObject("cover"));
                // Fills the references the case does not care about; without them start-up would
                // stop with an error before reaching the rule under test.
                test::completeReferences(*h, m);
            } else {
                auto& g = h->createObject("Controls").addComponent<GamePlayManager>();
                g.playerBody = &test::meshObject(*h, "body");
                g.tyreFront = &test::meshObject(*h, "front");
                g.tyreRear = &test::meshObject(*h, "rear");
                test::completeReferences(*h, g);
            }
            h->setTimeScale(k.scale);
            // A volume that is neither silent nor full, so that restored and untouched can be told
            // apart.
            h->setVolume(0.3f);
            h.run(1);
            const bool restores = menuScene ? k.menuRestores : k.playRestores;
            // Speed and volume are restored together or not at all, so one expectation decides
            // both.
            EXPECT_EQ(h->timeScale(), restores ? 1.0f : k.scale);
            EXPECT_EQ(h->volume(), restores ? 1.0f : 0.3f);
            EXPECT_EQ(MenuManager::sound, k.muted) << "the flag is never changed on arrival";
        }
    }
}

// ---- camera cycle ----

TEST_F(PlayControlTest, TheCameraCycle) {
    e.run(1);
    struct Step {
        int before;
        std::vector<bool> views;
        int after;
    };
    // The position names the view the next press will show, counted from 1: at 4 the fourth view
    // comes on, the others go off, and the position wraps to 1. The fifth step shows that the
    // cycle starts over.
    const Step steps[] = {
        {1, {true, false, false, false}, 2},
        {2, {false, true, false, false}, 3},
        {3, {false, false, true, false}, 4},
        {4, {false, false, false, true}, 1},
        {1, {true, false, false, false}, 2},
    };
    for (const Step& s : steps) {
        // Stops the test at the first wrong position, since every later step builds on it.
        ASSERT_EQ(gpm->temp, s.before);
        gpm->onChangeCamera();
        EXPECT_EQ(views(), s.views) << "from " << s.before;
        EXPECT_EQ(gpm->temp, s.after);
    }
}

// What the game hands a front end: a round is on while the play controls found at the scene's
// load run, the camera key cycles their views, and every key stands for an operation a scene
// button can run.
TEST_F(PlayControlTest, TheFrontEndsOperationsWorkThePlayControls) {
    FrontEndControls c;
    addGameControls(c);
    EXPECT_FALSE(c.inPlay(*e)) << "nothing is found before the scene's load is told";
    // The controls are looked up when a scene's load is told, not on each question, so a front end
    // has to run these handlers before it asks anything.
    for (const auto& found : c.sceneLoaded) found(*e);
    e.run(1);
    EXPECT_TRUE(c.inPlay(*e));
    c.changeCamera(*e);
    EXPECT_EQ(views(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(gpm->temp, 2);
    // A disabled component still exists and was found, yet it no longer counts as a running round,
    // and the camera key must leave its position alone.
    gpm->setEnabled(false);
    EXPECT_FALSE(c.inPlay(*e));
    c.changeCamera(*e);
    EXPECT_EQ(gpm->temp, 2) << "no running play controls, no camera change";
    // The object goes off before the component is enabled again, so that each of the two switches
    // is seen to end the round by itself.
    gpm->gameObject().setActive(false);
    gpm->setEnabled(true);
    EXPECT_FALSE(c.inPlay(*e)) << "their object switched off";
    gpm->gameObject().setActive(true);
    EXPECT_TRUE(c.inPlay(*e));

    const ComponentType* play = ComponentRegistry::instance().find("GamePlayManager");
    const ComponentType* menu = ComponentRegistry::instance().find("MenuManager");
    ASSERT_TRUE(play && menu);
    // These lists hold operation names as text, so a misspelt or renamed one would quietly do
    // nothing; each must be registered with the play controls or the menu.
    for (const auto* ops : {&c.buttonKeys.pause, &c.buttonKeys.escape, &c.buttonKeys.focusLoss, &c.buttonKeys.camera,
                             &c.buttonKeys.settings}) {
        EXPECT_FALSE(ops->empty());
        for (const std::string& op : *ops) EXPECT_TRUE(play->findOp(op) || menu->findOp(op)) << op;
    }

    // The pause panel's settings button asks the front end for its settings screen, once.
    EXPECT_FALSE(c.takeSettingsRequest(*e));
    ASSERT_TRUE(play->findOp("onSettings"));
    ASSERT_TRUE(menu->findOp("onSettings"));
    // The request is only noted here; the front end collects it later, and collecting clears it,
    // so one press opens the screen once.
    gpm->onSettings();
    EXPECT_TRUE(c.takeSettingsRequest(*e));
    EXPECT_FALSE(c.takeSettingsRequest(*e)) << "taken once";
}

TEST_F(PlayControlTest, AnOutOfRangeCyclePositionChangesNothing) {
    e.run(1);
    for (int bad : {0, 5, -1}) {
        // One view is switched off by hand to give a pattern that no step of the cycle produces.
        // Had the press touched any view, three active ones would not remain.
        gpm->camera[1]->setActive(false);
        gpm->temp = bad;
        gpm->onChangeCamera();
        EXPECT_EQ(views(), (std::vector<bool>{true, false, true, true}));
        EXPECT_EQ(gpm->temp, bad);
    }
}

// ---- pause and resume ----

TEST_F(PlayControlTest, PauseFreezesAndSilencesAndItsSequenceRunsInRealTime) {
    e.run(1);
    e.ads->takeActions();
    const double t0 = e->time().realtimeSinceStartup;
    gpm->onPause();
    EXPECT_EQ(e->timeScale(), 0.0f);
    EXPECT_EQ(e->volume(), 0.0f);
    EXPECT_TRUE(gpm->loading->activeSelf());
    test::secondsUntil(e, [&] { return !e.ads->actions().empty(); }, 1.0);
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 0.5, test::kFrame);
    EXPECT_EQ(e.ads->actions(), kInterstitial) << "LevelPauseCompletePanel with an interstitial loaded";
    // Continues from the ad call, about 1.5 s before the cover goes, while the check below counts
    // from the press.
    test::secondsUntil(e, [&] { return !gpm->loading->activeSelf(); }, 3.0);
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 2.0, test::kFrame);
    EXPECT_EQ(e->timeScale(), 0.0f) << "still paused";
}

// Resuming does not cancel the sequence a pause started: the ad still comes at 0.5 s and the cover
// still goes at 2.0 s, now with the game running beneath it.
TEST_F(PlayControlTest, ResumingAtOnceKeepsThePauseSequencesSchedule) {
    e.run(1);
    e.ads->takeActions();
    const double t0 = e->time().realtimeSinceStartup;
    gpm->onPause();
    gpm->onResume();
    EXPECT_EQ(e->timeScale(), 1.0f);
    EXPECT_EQ(e->volume(), 1.0f);
    test::secondsUntil(e, [&] { return !e.ads->actions().empty(); }, 1.0);
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 0.5, test::kFrame);
    test::secondsUntil(e, [&] { return !gpm->loading->activeSelf(); }, 3.0);
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 2.0, test::kFrame);
}

TEST_F(PlayControlTest, AMutedPlayerStaysSilentThroughPauseAndResume) {
    for (bool muted : {true, false}) {
        MenuManager::sound = muted;
        // Puts the volume where the flag says it should be, so that resuming must bring sound back
        // for the one player and leave it off for the other.
        e->setVolume(muted ? 0.0f : 1.0f);
        gpm->onPause();
        gpm->onResume();
        EXPECT_EQ(e->volume(), muted ? 0.0f : 1.0f) << (muted ? "muted" : "sound on");
    }
}

// ---- leaving the level ----

struct LeaveCase {
    // One way out of a level, with the stored level number and the level-list flag on both sides
    // of it.
    const char* name;
    // A pointer to the member function, so that one loop can run every way out.
    void (GamePlayManager::*op)();
    const char* scene;
    int levelBefore, levelAfter;
    bool panelBefore, panelAfter;  // activeLevelsPanel
};

TEST(LeaveSequences, OwnStepsThenTheTimeScaleAtOnceTheInterstitialAtHalfASecondAndTheLoadAtTwoAndAHalf) {
    registerAdsComponents();
    registerGameFlowComponents();
    // Restarting leaves the level-list flag alone, the main menu clears it and the next level sets
    // it; each case starts from a value that makes a change visible. The level number has no upper
    // limit here: 16 becomes 17.
    const LeaveCase cases[] = {
        {"onRestart", &GamePlayManager::onRestart, "Game Play", 5, 5, true, true},
        {"onMainMenu", &GamePlayManager::onMainMenu, "Main Menu", 5, 5, true, false},
        {"onNextLevel", &GamePlayManager::onNextLevel, "Game Play", 5, 6, false, true},
        {"onNextLevel after the last level", &GamePlayManager::onNextLevel, "Game Play", 16, 17, false, true},
    };
    test::TempAssets assets;
    assets.addScene("game-play", test::emptyScene("Game Play"));
    assets.addScene("main-menu", test::emptyScene("Main Menu"));
    for (const LeaveCase& k : cases) {
        for (bool muted : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (muted ? " muted" : ""));
            test::resetMenuFlags();
            MenuManager::sound = muted;
            // Set after the reset, which would otherwise clear it again.
            MenuManager::activeLevelsPanel = k.panelBefore;
            test::HeadlessEngine h;
            assets.use(h);
            h.settings->setInt("LevelNumber", k.levelBefore);
            h->createObject("Ads").addComponent<InitializeAds>();
            auto& g = h->createObject("Controls").addComponent<GamePlayManager>();
            g.playerBody = &test::meshObject(*h, "body");
            g.tyreFront = &test::meshObject(*h, "front");
            g.tyreRear = &test::meshObject(*h, "rear");
            test::completeReferences(*h, g);
            h.run(1);
            h.ads->takeActions();
            // After a game over: slowed and silent.
            h->setTimeScale(0.5f);
            // Neither full nor silent: a leave with the sound on must bring it to 0, and a muted
            // one must leave it at 0.7, which shows that the volume was not touched.
            h->setVolume(0.7f);
            const double t0 = h->time().realtimeSinceStartup;
            (g.*k.op)();
            // These checks come before any further frame, so the operation has to do all of this
            // within the call and only the ad and the load may wait.
            EXPECT_EQ(h.settings->getInt("LevelNumber"), k.levelAfter);
            EXPECT_EQ(h->volume(), muted ? 0.7f : 0.0f);
            EXPECT_EQ(MenuManager::activeLevelsPanel, k.panelAfter);
            EXPECT_EQ(h->timeScale(), 1.0f);
            test::secondsUntil(h, [&] { return !h.ads->actions().empty(); }, 1.0);
            EXPECT_NEAR(h->time().realtimeSinceStartup - t0, 0.5, test::kFrame);
            EXPECT_EQ(h.ads->actions(), kInterstitial);
            // If the scene never comes, the wait gives up after 3 s and the time check below
            // fails.
            test::secondsUntil(h, [&] { return h->sceneName() == k.scene; }, 3.0);
            EXPECT_NEAR(h->time().realtimeSinceStartup - t0, 2.5, test::kFrame);
        }
    }
}

// The two sequences neither cancel nor delay each other, although leaving changes the time scale
// in the middle of the pause's wait.
TEST_F(PlayControlTest, APauseThenALeaveRunSideBySide) {
    e.run(1);
    e.ads->takeActions();
    const double t0 = e->time().realtimeSinceStartup;
    gpm->onPause();
    e.runFor(0.25f);
    gpm->onMainMenu();  // sets the scale back to 1 at once
    EXPECT_EQ(e->timeScale(), 1.0f);
    // Eight calls are two full rounds, so this wait ends with the later of the two ads.
    test::secondsUntil(e, [&] { return e.ads->actions().size() >= 8; }, 2.0);
    // The pause's call at 0.5 s real, the leave's at 0.25 + 0.5.
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 0.75, test::kFrame);
    test::secondsUntil(e, [&] { return !gpm->loading->activeSelf(); }, 2.0);
    // The cover goes on the pause's schedule, 2.0 s after the pause, and not 2.0 s after the
    // leave.
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 2.0, test::kFrame);
    test::secondsUntil(e, [&] { return e->sceneName() == "Main Menu"; }, 2.0);
    // The leave began at 0.25 s and loads 2.5 s later.
    EXPECT_NEAR(e->time().realtimeSinceStartup - t0, 2.75, test::kFrame);
}

// ---- keys that stand for the scene's buttons ----

// A page or panel of the canvas: a panel covering the screen, a clear one unless `alpha`.
UIPanel& page(Engine& en, const std::string& name, int layer, float alpha = 0, bool shown = true) {
    // The component belongs to the engine; the reference lasts as long as its object does.
    auto& p = en.createObject(name).addComponent<UIPanel>();
    p.anchor = "stretch";
    p.layer = layer;
    p.color.a = alpha;
    p.gameObject().setActive(shown);
    return p;
}

// A button on `parent` whose click runs `calls`, each {target, component, op, arg}.
UIButton& button(Engine& en, const std::string& name, UIPanel& parent, std::vector<EventCall> calls, float x = 0,
                 float y = 0, const std::string& anchor = "center") {
    // Made a child of the panel's object, so that switching the panel off takes its buttons off
    // the screen as well.
    auto& b = en.createObject(name, &parent.gameObject()).addComponent<UIButton>();
    b.anchor = anchor;
    b.x = x;
    b.y = y;
    b.onClick.calls = std::move(calls);
    return b;
}

// A click's call to switch a panel on or off, addressed by object id and operation name as a scene
// file would have it.
EventCall show(UIPanel& p, bool on) { return {p.gameObject().id(), "UIPanel", "SetActive", on}; }

// Reading the name after the press is fine even when the click hides the button, because its panel
// is only switched off and not destroyed.
std::string pressed(UIButton* b) {
    if (!b) return "";
    b->press();
    return b->gameObject().name();
}

// What the key pressed, by button name ("" for nothing), as the window presses it.
std::string pressKey(Engine& en, const std::vector<std::string>& ops) {
    return pressed(ui::clickableButtonFor(en, ops, 1280, 720));
}

// What Esc pressed: the front panel's way back, else a button of the game's Esc operations.
std::string pressEsc(Engine& en) { return pressed(ui::wayBack(en, kKeys.escape, 1280, 720)); }

// The play scene's canvas: the riding page with its pause button, the pause panel with its
// resume button, and the game-over and level-complete panels, which offer neither.
struct PlayCanvas {
    // The panels come first, since the buttons hang on them and their clicks name them by id. Only
    // the riding page starts visible, as at the beginning of a level.
    PlayCanvas(Engine& en, GamePlayManager& g) {
        const ObjectId gpm = g.gameObject().id();
        riding = &page(en, "GamePlayPanel", 1);
        paused = &page(en, "PausePanel", 10, 0.6f, false);
        over = &page(en, "GameOverPanel", 10, 0.6f, false);
        complete = &page(en, "LevelCompletePanel", 10, 0.6f, false);
        // One click pauses the game and swaps the pages, so after it the resume button is the one
        // on screen and the same key finds that instead.
        pause = &button(en, "PauseButton", *riding, {{gpm, "GamePlayManager", "onPause", {}}, show(*paused, true), show(*riding, false)},
                        60, 60, "top-right");
        // Marked as the panel's way back, which is what Esc looks for before it falls back to the
        // game's own Esc operations.
        button(en, "ResumeButton", *paused, {{gpm, "GamePlayManager", "onResume", {}}, show(*paused, false), show(*riding, true)})
            .cancel = true;
        button(en, "OverRestartButton", *over, {{gpm, "GamePlayManager", "onRestart", {}}});
        button(en, "NextLevelButton", *complete, {{gpm, "GamePlayManager", "onNextLevel", {}}});
    }
    // Pointers into the engine's objects, so the canvas must not be used after its engine is gone.
    UIPanel *riding, *paused, *over, *complete;
    UIButton* pause;
};

// P, Esc, a pad's Start and the window losing focus press the pause or the resume button only
// when it is shown and a click on it would land; with neither on screen (game over, level
// complete) they change nothing: no pause, no loading cover, no ad, no time scale back to 1.
TEST_F(PlayControlTest, PauseKeysActExactlyAsTheVisiblePauseOrResumeButton) {
    // The situations a key press can meet; the last two keep the riding page up but make a click
    // on its pause button impossible.
    enum class Scene { Riding, Paused, GameOver, LevelComplete, PauseDisabled, PauseCovered };
    struct Case {
        const char* name;
        // Points into the shared key table, which outlives every test. Null sends the case through
        // the Esc path, which also considers a panel's way back.
        const std::vector<std::string>* ops;  // null: Esc
        Scene scene;
        std::vector<std::string> presses;  // what each of two key presses clicked
        float scaleAfter;
    };
    // P and Esc switch back and forth: pause then resume ends at scale 1, and starting from paused
    // ends at 0. Losing focus only ever pauses, so its second press finds nothing and the game
    // stays at 0. Where nothing is pressed, the scale stays as the scene set it, for example 0.5
    // after a game over.
    const Case cases[] = {
        {"P while riding, twice", &kKeys.pause, Scene::Riding, {"PauseButton", "ResumeButton"}, 1},
        {"Esc while riding, twice", nullptr, Scene::Riding, {"PauseButton", "ResumeButton"}, 1},
        {"P while paused", &kKeys.pause, Scene::Paused, {"ResumeButton", "PauseButton"}, 0},
        {"P on the game-over panel", &kKeys.pause, Scene::GameOver, {"", ""}, 0.5f},
        {"Esc on the game-over panel", nullptr, Scene::GameOver, {"", ""}, 0.5f},
        {"P on the level-complete panel", &kKeys.pause, Scene::LevelComplete, {"", ""}, 0},
        {"P with the pause button switched off", &kKeys.pause, Scene::PauseDisabled, {"", ""}, 1},
        {"P with a panel over the pause button", &kKeys.pause, Scene::PauseCovered, {"", ""}, 1},
        {"focus lost while riding", &kKeys.focusLoss, Scene::Riding, {"PauseButton", ""}, 0},
        {"focus lost while paused", &kKeys.focusLoss, Scene::Paused, {"", ""}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::resetMenuFlags();
        test::HeadlessEngine h;
        assets.use(h);
        GamePlayManager& g = addPlayControls(h);
        // Built before the first frame, so that the controls and their canvas start together as in
        // a loaded scene.
        PlayCanvas canvas(*h, g);
        h.run(1);
        switch (k.scene) {
            case Scene::Riding: break;
            // Paused through the real button and not by switching panels, so the time scale, the
            // volume and the pause's sequence are in the state the game would have.
            case Scene::Paused: canvas.pause->press(); break;
            case Scene::GameOver:
                canvas.riding->SetActive(false);
                canvas.over->SetActive(true);
                h->setTimeScale(0.5f);
                break;
            case Scene::LevelComplete:
                canvas.riding->SetActive(false);
                canvas.complete->SetActive(true);
                h->setTimeScale(0);
                break;
            case Scene::PauseDisabled: canvas.pause->interactable = false; break;
            // A nearly opaque page on layer 30 lies above the riding page on layer 1, so a click
            // at the pause button would land on the cover.
            case Scene::PauseCovered: page(*h, "Cover", 30, 0.9f); break;
        }
        // A pause's cover goes after 2.0 s of real time; once past that, a cover or ad seen later
        // must come from the key. Clearing the calls does the same for the pause's own ad.
        h.runFor(2.5f);  // past a pause's loading cover
        h.ads->takeActions();
        const bool pausedBefore = canvas.paused->gameObject().activeSelf();
        for (const std::string& expected : k.presses) {
            EXPECT_EQ(k.ops ? pressKey(*h, *k.ops) : pressEsc(*h), expected);
            // Lets the first press take effect before the second key looks for a button.
            h.run(1);
        }
        EXPECT_EQ(h->timeScale(), k.scaleAfter);
        // Only cases whose first press finds nothing must leave everything untouched; where a
        // pause button was pressed, the cover and the ad belong there.
        if (k.presses[0].empty()) {
            EXPECT_EQ(canvas.paused->gameObject().activeSelf(), pausedBefore) << "the pause panel came or went";
            EXPECT_FALSE(g.loading->activeSelf()) << "a loading cover with no pause";
            EXPECT_TRUE(h.ads->actions().empty()) << "an ad with no pause";
        }
    }
}

// Esc on a menu page works its way back, the front-most page's when pages lie over each other;
// on the first page, which has none, and under a loading cover nothing is pressed.
TEST(MenuKeys, EscWorksTheBackButtonOfThePageInFront) {
    registerAdsComponents();
    registerGameFlowComponents();
    // The states differ in which page lies in front, which is what decides where Esc goes.
    enum class Page { First, Modes, Levels, LoadingOverModes };
    struct Case {
        const char* name;
        Page page;
        std::string pressed;
        std::vector<bool> pagesAfter;  // first page, mode page, level list
    };
    // The level list lies over the mode page, so Esc closes only the list and both pages beneath
    // stay up. From the mode page it closes that one and shows the first page again. Under the
    // loading cover the mode page's back button exists but cannot be reached.
    const Case cases[] = {
        {"the first page", Page::First, "", {true, false, false}},
        {"the mode page", Page::Modes, "ModeBackButton", {true, false, false}},
        {"the level list over the mode page", Page::Levels, "LevelsBackButton", {true, true, false}},
        {"the loading cover over the mode page", Page::LoadingOverModes, "", {true, true, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::resetMenuFlags();
        test::HeadlessEngine h;
        Engine& en = *h;
        en.createObject("Ads").addComponent<InitializeAds>();
        auto& m = en.createObject("Menu").addComponent<MenuManager>();
        m.PP = &en.createObject("PP");
        for (int i = 0; i < MenuManager::kCovers; ++i) m.levels.push_back(&en.createObject("cover"));
        test::completeReferences(en, m);
        const ObjectId menu = m.gameObject().id();
        UIPanel& first = page(en, "FirstPage", 0);
        // Shown in every case but the first, so it also lies beneath the level list and the
        // loading cover.
        UIPanel& modes = page(en, "ModePage", 5, 0.55f, k.page != Page::First);
        UIPanel& levels = page(en, "LevelsPage", 20, 0.92f, k.page == Page::Levels);
        UIPanel& loading = page(en, "MenuLoadingCover", 60, 0.92f, k.page == Page::LoadingOverModes);
        // Replaces the filler object put in above, so that the back sequence raises this very
        // page. It has to happen before the first frame.
        m.loadingPanel = &loading.gameObject();
        const EventCall back{menu, "MenuManager", "BackBtn", {}};
        // Not marked as a way back, so Esc finds nothing on the first page although this button
        // could be clicked.
        button(en, "PlayButton", first, {show(first, false), show(modes, true)});
        // Starts the back sequence before swapping the pages, as the list's own button does, so
        // the loading cover is up by the time the click is over.
        button(en, "ModeBackButton", modes, {back, show(modes, false), show(first, true)}, 90, 60, "bottom-left").cancel = true;
        button(en, "LevelsBackButton", levels, {back, show(levels, false)}, 90, 60, "bottom-left").cancel = true;
        h.run(1);
        EXPECT_EQ(pressEsc(en), k.pressed);
        EXPECT_EQ(test::activeStates({&first.gameObject(), &modes.gameObject(), &levels.gameObject()}), k.pagesAfter);
        // The cover is raised within the click itself, so no further frame is needed before
        // looking for it.
        if (!k.pressed.empty()) {
            EXPECT_TRUE(loading.gameObject().activeSelf()) << "the back sequence's cover";
        }
    }
}

}  // namespace
