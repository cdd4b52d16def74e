/*
 * Checks the ads controller against a headless engine whose ad services record the calls made to
 * them. The tests follow the controller from its creation through its first frame to its show,
 * hide and reward operations. Many of them share one pattern: get the controller, run a frame so
 * that it sets up its ads, discard the calls made so far, then act and compare the new calls in
 * order. Tests of creation and of the first frame skip the discarding, because those early calls
 * are what they look at.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

#include "ads/AdsController.h"
#include "ads/register.h"
#include "platform/app_config.h"
#include "platform/presentation.h"
#include "platform/settings.h"
#include "support/headless_engine.h"

using namespace bc;
using Calls = std::vector<std::string>;

namespace {

// The order matters, as whole lists are compared. The video initialisation comes last, so a test
// that expects none can simply pop it off.
const Calls kFirstFrame = {"rewarded.subscribe", "banner.create", "banner.load", "interstitial.create",
                           "interstitial.load", "rewarded.load", "video.initialize"};

class AdsTest : public ::testing::Test {
protected:
    // Runs before each test body, because the scenes below name AdsController and InitializeAds by
    // their type strings.
    void SetUp() override { registerAdsComponents(); }

    // A controller whose first frame has run, with the calls so far forgotten.
    AdsController& startedController() {
        AdsController* c = AdsController::Instance(*e);
        e.run(1);
        e.ads->takeActions();
        return *c;
    }

    // GoogleTest builds a new fixture for each test, so settings, recorded calls and the
    // controller start afresh every time.
    test::HeadlessEngine e;
};

// ---- the instance and its life ----

TEST_F(AdsTest, InstanceMakesOneControllerFromTheTemplateAndKeepsIt) {
    EXPECT_EQ(e->findObjectOfType<AdsController>(), nullptr);
    AdsController* a = AdsController::Instance(*e);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject().name(), "AdsController");
    EXPECT_EQ(AdsController::Instance(*e), a);
    int count = 0;
    // Counts over the engine's objects, which would also reveal a second controller that Instance
    // did not return.
    for (GameObject* o : e->objects()) count += o->getComponent<AdsController>() ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(AdsTest, InstanceSurvivesASceneLoadWithoutMakingAnother) {
    AdsController* a = AdsController::Instance(*e);
    // The object is looked up by id after the load, so its survival is tested through the engine
    // and not through a pointer that might have gone stale.
    const ObjectId id = a->gameObject().id();
    e.run(1);
    e.loadSceneText(R"({"name": "Other", "objects": [{"name": "Thing"}]})");
    e.run(1);
    ASSERT_NE(e->find(id), nullptr);
    EXPECT_EQ(AdsController::Instance(*e), a);
    // Its first frame ran once: one subscription, one banner.
    EXPECT_EQ(e.ads->rewarded.handlers.size(), 1u);
    EXPECT_EQ(e.ads->banners.size(), 1u);
}

TEST_F(AdsTest, ASecondControllerFromTheTemplateDestroysItsOwnObject) {
    AdsController* a = AdsController::Instance(*e);
    GameObject* second = e->instantiateTemplate("AdsController");
    // Noted before the frame runs, because the object is gone afterwards and `second` must not be
    // used any more.
    const ObjectId secondId = second->id();
    e.run(1);
    EXPECT_EQ(e->find(secondId), nullptr);
    EXPECT_EQ(AdsController::Instance(*e), a);
    EXPECT_EQ(e.ads->banners.size(), 1u) << "the second one never reached its first frame";
}

// The recorded controller wins over one that arrives with a scene. By the end of the next frame
// the newcomer's whole object has gone, not just its component.
TEST_F(AdsTest, AControllerInALoadedSceneGoesWhenOneIsRecorded) {
    AdsController* a = AdsController::Instance(*e);
    e.loadSceneText(R"({"name": "S", "objects": [{"name": "Stray", "components": [{"type": "AdsController"}]}]})");
    e.run(1);
    EXPECT_EQ(e->findByName("Stray"), nullptr);
    EXPECT_EQ(AdsController::Instance(*e), a);
}

TEST_F(AdsTest, AControllerPlacedInASceneRecordsItselfWhenItsSceneStarts) {
    // Its own creation step records it, so Instance returns it without searching for it.
    e.loadSceneText(R"({"name": "S", "objects": [{"name": "Placed", "components": [{"type": "AdsController"}]}]})");
    // No frame has run yet, so this shows that the creation step belongs to loading the scene.
    AdsController* placed = e->findByName("Placed")->getComponent<AdsController>();
    EXPECT_EQ(AdsController::Recorded(*e), placed);
    EXPECT_EQ(AdsController::Instance(*e), placed);
    EXPECT_EQ(e->findByName("AdsController"), nullptr) << "nothing made from the template";
}

TEST_F(AdsTest, InstanceTakesAPlacedControllerWhoseCreationStepHasNotRunYet) {
    // The only way Instance's search finds something: an object earlier in the scene asks for
    // the controller in its own creation step. The search takes the placed one, whose creation
    // step then sees a controller recorded (itself) and takes its own object away, as that
    // step tests only whether one is recorded. The next call makes one from the template.
    e.loadSceneText(R"({"name": "S", "objects": [{"name": "Init", "components": [{"type": "InitializeAds"}]},
        {"name": "Placed", "components": [{"type": "AdsController"}]}]})");
    // The placed object can still be found right after loading although its own creation step has
    // given it up; it is gone only after the frame below.
    const ObjectId placed = e->findByName("Placed")->id();
    ASSERT_NE(AdsController::Recorded(*e), nullptr);
    EXPECT_EQ(AdsController::Recorded(*e)->gameObject().id(), placed);
    EXPECT_EQ(e->findByName("AdsController"), nullptr) << "found, so nothing made from the template";
    e.run(1);
    EXPECT_EQ(e->find(placed), nullptr);
    EXPECT_TRUE(e.ads->banners.empty()) << "its first frame never ran";
    // With the placed controller gone, this call has to make a new one, and the object's name
    // shows that it came from the template.
    AdsController* made = AdsController::Instance(*e);
    EXPECT_EQ(made->gameObject().name(), "AdsController");
}

TEST_F(AdsTest, InitializeAdsMakesTheControllerWhenItsSceneStarts) {
    // Only the scene is loaded and no frame is run, so the controller has to exist as soon as
    // loading ends.
    e.loadSceneText(R"({"name": "S", "objects": [{"name": "Init", "components": [{"type": "InitializeAds"}]}]})");
    EXPECT_NE(AdsController::Recorded(*e), nullptr);
}

// ---- first frame ----

TEST_F(AdsTest, FirstFrameRequestsEverythingWithTheConfiguredIdentifiers) {
    AdsController::Instance(*e);
    EXPECT_TRUE(e.ads->calls.empty()) << "nothing before the first frame";
    e.run(1);
    EXPECT_EQ(e.ads->actions(), kFirstFrame);
    const AdIdentifiers& ids = adIdentifiers();
    ASSERT_EQ(e.ads->banners.size(), 1u);
    EXPECT_EQ(e.ads->banners[0]->adUnitId, ids.BannerID);
    EXPECT_EQ(e.ads->banners[0]->size.width, 320);
    EXPECT_EQ(e.ads->banners[0]->size.height, 50);
    EXPECT_EQ(e.ads->banners[0]->position, AdPosition::TopLeft);
    EXPECT_EQ(e.ads->interstitials.at(0)->adUnitId, ids.InterstitialID);
    EXPECT_EQ(e.ads->rewarded.adUnitId, ids.RewardedVideoID);
    EXPECT_EQ(e.ads->videos.gameId, ids.VexaID);
    EXPECT_FALSE(e.ads->videos.testMode);
    // Asks for the key as well as the value: the first frame must store the 0, not merely have it
    // read back.
    EXPECT_TRUE(e.settings->hasKey("isAdsPlay"));
    EXPECT_EQ(e.settings->getInt("isAdsPlay"), 0);
}

TEST_F(AdsTest, FirstFrameLeavesAnExistingSwitchAndAnInitialisedVideoServiceAlone) {
    // 0 leaves the ads on, while 1 and 7 switch them off. The expected requests are the same for
    // the three values.
    for (int stored : {0, 1, 7}) {
        // Each value needs an engine of its own, since the setting and the video state must be in
        // place before the controller's first frame.
        test::HeadlessEngine f;
        f.settings->setInt("isAdsPlay", stored);
        f.ads->videos.initialized = true;
        AdsController::Instance(*f);
        f.run(1);
        EXPECT_EQ(f.settings->getInt("isAdsPlay"), stored);
        Calls expected = kFirstFrame;
        expected.pop_back();  // no second initialisation; the requests go on whatever the switch
        EXPECT_EQ(f.ads->actions(), expected) << "isAdsPlay " << stored;
    }
}

TEST_F(AdsTest, TemplateFieldsOverrideTheIdentifiers) {
    // Each identifier gets a different letter, so a mix-up between the services would show.
    e.loadSceneText(R"({"name": "S", "objects": [{"name": "Placed", "components": [
        {"type": "AdsController", "BannerID": "b", "InterstitialID": "i", "RewardedVideoID": "r", "VexaID": "v"}]}]})");
    e.run(1);
    EXPECT_EQ(e.ads->banners.at(0)->adUnitId, "b");
    EXPECT_EQ(e.ads->interstitials.at(0)->adUnitId, "i");
    EXPECT_EQ(e.ads->rewarded.adUnitId, "r");
    EXPECT_EQ(e.ads->videos.gameId, "v");
}

// ---- the show and hide table ----

struct Ready {
    // Rows fill this by position: {false, true, false} means that only the video is ready.
    bool interstitial = false, video = false, rewarded = false;
};

// One operation under one state of readiness, with the exact service calls expected while ads are
// switched on and while they are off.
struct Row {
    const char* name;
    void (AdsController::*op)();
    Ready ready;
    Calls whenOn;   // "isAdsPlay" 0 or absent
    Calls whenOff;  // "isAdsPlay" any other value
};

// Any value but 0 switches the ads off, negative and extreme ones too.
const std::optional<int> kSwitches[] = {std::nullopt, 0, 1, -1, 2, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()};

// The rows fix two rules that are easy to break. An interstitial that was shown or found missing
// is replaced in the order destroy, create, load. When both are ready, the level panel takes the
// interstitial and leaves the video alone; it asks for a new interstitial only if neither was
// shown. A rewarded video that is not loaded leads to a new interstitial request, even with the
// switch off.
const Row kRows[] = {
    {"ShowBanner", &AdsController::ShowBanner, {}, {"banner.show"}, {}},
    {"HideBanner", &AdsController::HideBanner, {}, {"banner.hide"}, {}},
    {"ShowInterstitial loaded", &AdsController::ShowInterstitial, {true, false, false},
     {"interstitial.show", "interstitial.destroy", "interstitial.create", "interstitial.load"}, {}},
    {"ShowInterstitial not loaded", &AdsController::ShowInterstitial, {},
     {"interstitial.destroy", "interstitial.create", "interstitial.load"}, {}},
    {"LevelPauseCompletePanel loaded", &AdsController::LevelPauseCompletePanel, {true, true, false},
     {"interstitial.show", "interstitial.destroy", "interstitial.create", "interstitial.load"}, {}},
    {"LevelPauseCompletePanel video ready", &AdsController::LevelPauseCompletePanel, {false, true, false},
     {"video.show"}, {}},
    {"LevelPauseCompletePanel neither", &AdsController::LevelPauseCompletePanel, {},
     {"interstitial.destroy", "interstitial.create", "interstitial.load"}, {}},
    {"VexaAds ready", &AdsController::VexaAds, {false, true, false}, {"video.show"}, {}},
    {"VexaAds not ready", &AdsController::VexaAds, {}, {}, {}},
    // Rewarded videos are never switched off.
    {"ShowRewaredVideo loaded", &AdsController::ShowRewaredVideo, {false, false, true},
     {"rewarded.show", "rewarded.load"}, {"rewarded.show", "rewarded.load"}},
    {"ShowRewaredVideo not loaded", &AdsController::ShowRewaredVideo, {},
     {"interstitial.destroy", "interstitial.create", "interstitial.load"},
     {"interstitial.destroy", "interstitial.create", "interstitial.load"}},
};

// Runs the 11 rows against the 7 switch values, 77 cases, each with its own engine so that no call
// or setting leaks into the next.
TEST(AdsTable, EveryRowWithTheSwitchAbsentZeroAndOtherValues) {
    registerAdsComponents();
    for (const Row& row : kRows) {
        for (std::optional<int> adsSwitch : kSwitches) {
            test::HeadlessEngine e;
            AdsController* c = AdsController::Instance(*e);
            e.run(1);
            // The first frame writes 0 when absent; a fresh store takes it out again.
            auto fresh = std::make_unique<MemorySettings>();
            // The pointer is taken before the store is moved into the engine, because `fresh` is
            // empty afterwards. Both must refer to the same store, or the test would set a switch
            // the controller does not read.
            e.settings = fresh.get();
            e->parts().settings = std::move(fresh);
            if (adsSwitch) e.settings->setInt("isAdsPlay", *adsSwitch);
            // Guards the setup itself: the absent case would prove nothing if the key were still
            // there.
            ASSERT_EQ(e.settings->hasKey("isAdsPlay"), adsSwitch.has_value());
            e.ads->rewardOnShow = false;
            // Readiness is set after the first frame, as that frame creates the interstitial.
            e.ads->setInterstitialLoaded(row.ready.interstitial);
            e.ads->videoReady = row.ready.video;
            e.ads->rewarded.loaded = row.ready.rewarded;
            // Drops the first frame's calls, so that only those of the operation remain to be
            // compared.
            e.ads->takeActions();
            (c->*row.op)();
            // An absent key counts as 0 and expects the ads to be on; any other number, such as
            // -1, picks whenOff.
            const Calls& expected = adsSwitch.value_or(0) != 0 ? row.whenOff : row.whenOn;
            EXPECT_EQ(e.ads->actions(), expected)
                << row.name << " with isAdsPlay " << (adsSwitch ? std::to_string(*adsSwitch) : "absent");
        }
    }
}

TEST_F(AdsTest, IsRewaredVideoFollowsTheServiceWhateverTheSwitch) {
    AdsController& c = startedController();
    // The absent entry comes first in the list, so it is tested before any other value has been
    // stored.
    for (std::optional<int> adsSwitch : kSwitches)
        for (bool loaded : {false, true}) {
            if (adsSwitch) e.settings->setInt("isAdsPlay", *adsSwitch);  // else the first frame's 0
            e.ads->rewarded.loaded = loaded;
            EXPECT_EQ(c.isRewaredVideo(), loaded);
        }
}

TEST_F(AdsTest, ARequestReplacesTheStoredInterstitialAndTheBannerStaysTheFirstFramesOne) {
    AdsController& c = startedController();
    InterstitialAd* before = c.interstitial.get();
    c.ShowInterstitial();
    EXPECT_NE(c.interstitial.get(), before);
    // One interstitial comes from the first frame and one from the call above. Only the first may
    // be destroyed.
    ASSERT_EQ(e.ads->interstitials.size(), 2u);
    EXPECT_TRUE(e.ads->interstitials[0]->destroyed);
    EXPECT_FALSE(e.ads->interstitials[1]->destroyed);
    c.ShowBanner();
    c.HideBanner();
    EXPECT_EQ(e.ads->banners.size(), 1u);
}

TEST_F(AdsTest, AFailingServiceCallEndsTheOperationAndReachesTheCaller) {
    AdsController& c = startedController();
    e.ads->setInterstitialLoaded(true);
    // Fails the last step of the sequence, so that the effects of the earlier steps can be seen.
    e.ads->failOn = "interstitial.load";
    EXPECT_THROW(c.ShowInterstitial(), std::runtime_error);
    // Shown, old one destroyed, new one created and stored although its load failed.
    EXPECT_EQ(e.ads->actions(), (Calls{"interstitial.show", "interstitial.destroy", "interstitial.create",
                                       "interstitial.load"}));
    ASSERT_EQ(e.ads->interstitials.size(), 2u);
    // The new ad is stored before its load is tried, so a failed load leaves the controller
    // holding an ad and not a null pointer.
    EXPECT_NE(c.interstitial, nullptr);
    EXPECT_TRUE(e.ads->interstitials[0]->destroyed);
}

TEST_F(AdsTest, ShowingBeforeTheFirstFrameIsACallerFaultWithAMessage) {
    AdsController* c = AdsController::Instance(*e);
    try {
        c->ShowInterstitial();
        // FAIL returns from the test without throwing, so the handler below sees only the
        // controller's own error. An exception of another type would also fail the test.
        FAIL() << "expected an error";
    } catch (const std::logic_error& err) {
        // The message has to name the operation, so that the caller can tell which call came too
        // early.
        EXPECT_NE(std::string(err.what()).find("ShowInterstitial"), std::string::npos);
    }
}

// ---- rewards ----

TEST_F(AdsTest, ARewardRunsTheTemplatesListWhenNoneWasHandedOver) {
    AdsController& c = startedController();
    int runs = 0;
    // Listens on the list the controller already holds after its first frame, without assigning a
    // new one.
    c.rewardFunction->addListener([&] { ++runs; });
    e.ads->grantReward();
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsTest, ARewardRunsTheListLastHandedOverWithoutCopyingIt) {
    AdsController& c = startedController();
    int first = 0, second = 0;
    auto a = std::make_shared<EventList>();
    auto b = std::make_shared<EventList>();
    a->addListener([&] { ++first; });
    c.rewardFunction = a;
    // Assigning again replaces the first list instead of adding to it, so `a` must stay silent
    // when the reward comes.
    c.rewardFunction = b;
    b->addListener([&] { ++second; });  // added after handing over: the controller sees it
    e.ads->grantReward();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, AnEmptyRewardListDoesNothing) {
    AdsController& c = startedController();
    // Two cases are covered: a list with nothing in it, and further down no list at all.
    c.rewardFunction = std::make_shared<EventList>();
    EXPECT_NO_THROW(e.ads->grantReward());
    c.rewardFunction.reset();
    EXPECT_NO_THROW(e.ads->grantReward());
}

TEST_F(AdsTest, ARewardRunsTheScenesCallsOnTheirTargets) {
    AdsController& c = startedController();
    GameObject& target = e->createObject("Chime");
    auto& chime = target.addComponent<AudioSource>();
    // This call names its target by object id, component type and operation, in place of a
    // listener in code. The play count shows that it reached the component.
    c.rewardFunction->calls.push_back({target.id(), "AudioSource", "Play", {}});
    e.ads->grantReward();
    EXPECT_EQ(chime.playCount(), 1);
}

// ---- what a trace reads ----

TEST_F(AdsTest, TakeCallsReportsWhatTheControllerDidSinceTheLastTake) {
    AdsController& c = startedController();
    // Empties the record of what the first frame left, so the comparison below starts clean.
    c.takeCalls();
    e.settings->setInt("isAdsPlay", 1);
    // With the switch at 1 the operation is recorded by name, but no service call follows it.
    c.ShowInterstitial();
    e.settings->setInt("isAdsPlay", 0);
    e.ads->setInterstitialLoaded(false);
    e.ads->videoReady = true;
    c.LevelPauseCompletePanel();
    // An operation's name comes before the service calls it leads to. Here the panel falls through
    // to the video, as no interstitial is loaded.
    EXPECT_EQ(c.takeCalls(), (Calls{"ShowInterstitial", "LevelPauseCompletePanel", "video.show"}));
    // Taking the calls also clears them, so a second take straight after finds nothing.
    EXPECT_TRUE(c.takeCalls().empty());
}

}  // namespace
