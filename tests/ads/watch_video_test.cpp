/*
 * Checks how a WatchVideo component chooses between two faked ad services and what a press then
 * does. Each test sets the fake's readiness flags, runs a frame so the component picks them up,
 * then presses the button or calls the component directly, and compares the recorded service
 * calls, the reward count and the log. Readiness is taken in frames and not at the press, so a
 * flag changed without a further frame tests a choice that has gone stale.
 */
#include <gtest/gtest.h>

#include "ads/AdsController.h"
#include "ads/WatchVideo.h"
#include "ads/register.h"
#include "support/headless_engine.h"

using namespace bc;
using Calls = std::vector<std::string>;

namespace {

const char* kSkipped = "The ad was skipped before reaching the end.";
const char* kFailed = "The ad failed to be shown.";

class WatchVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAdsComponents();
        controller = AdsController::Instance(*e);
        GameObject& o = e->createObject("WatchVideo");
        button = &o.addComponent<UIButton>();
        watch = &o.addComponent<WatchVideo>();
        watch->WatchVideoButton = button;
        watch->RewadFunction->addListener([this] { ++rewards; });
        e.ads->rewardedFills = false;  // nothing ready until a test says so
        e.run(1);  // first frames: the controller's requests, the button's listener
        // Drops the calls recorded during start-up, so each test compares only what its own steps
        // cause.
        e.ads->takeActions();
    }

    test::HeadlessEngine e;
    AdsController* controller = nullptr;
    UIButton* button = nullptr;
    WatchVideo* watch = nullptr;
    int rewards = 0;
};

TEST_F(WatchVideoTest, NothingReadyLeavesTheButtonIdleAndAPressDoesNothing) {
    e.run(3);
    EXPECT_FALSE(watch->isReady);
    button->press();
    EXPECT_EQ(e.ads->actions(), Calls{});
    EXPECT_EQ(rewards, 0);
}

TEST_F(WatchVideoTest, TheVideoServiceWinsWhenBothHaveAVideo) {
    e.ads->rewarded.loaded = true;
    e.ads->videoReady = true;
    e.run(1);
    EXPECT_TRUE(watch->isReady);
    EXPECT_FALSE(watch->isPelion);
    // The rewarded video is still loaded, so the next frame moves the choice from the video
    // service to it and isPelion turns true.
    e.ads->videoReady = false;
    e.run(1);
    EXPECT_TRUE(watch->isPelion) << "re-decided in every frame with a video";
}

TEST_F(WatchVideoTest, ReadinessIsNotClearedWhenTheVideoGoesAway) {
    e.ads->videoReady = true;
    e.run(1);
    e.ads->videoReady = false;
    e.run(2);
    EXPECT_TRUE(watch->isReady);
    EXPECT_FALSE(watch->isPelion);
}

struct ResultCase {
    ShowResult result;
    int rewards;
    const char* line;
    bool error;
};

TEST_F(WatchVideoTest, TheVideoServicePathAndItsThreeResults) {
    const ResultCase cases[] = {
        {ShowResult::Finished, 1, nullptr, false},
        {ShowResult::Skipped, 0, kSkipped, false},
        {ShowResult::Failed, 0, kFailed, true},
    };
    // The rounds share one component, so the counter and the log are reset first, and videoReady
    // is raised again because the previous press cleared isReady.
    for (const ResultCase& k : cases) {
        rewards = 0;
        e->log().clear();
        e.ads->videoReady = true;
        e.ads->videoResult = k.result;
        e.run(1);
        e.ads->videoReady = false;  // so the next frame does not offer it again
        e.ads->takeActions();
        button->press();
        EXPECT_EQ(e.ads->actions(), Calls{"video.showWithResult"});
        EXPECT_FALSE(watch->isReady);
        EXPECT_EQ(rewards, k.rewards);
        if (k.line) {
            // Must be an ASSERT: the next two lines index entry 0, which an empty log does not
            // have.
            ASSERT_EQ(e->log().lines().size(), 1u);
            EXPECT_EQ(e->log().lines()[0].text, k.line);
            EXPECT_EQ(e->log().lines()[0].error, k.error);
        } else {
            EXPECT_TRUE(e->log().lines().empty());
        }
        button->press();  // no longer ready
        // The reference points into the array, so the subtraction gives the round's index: one
        // show after the first round, three after the last. A second press that still reached the
        // service would push the count ahead.
        EXPECT_EQ(e.ads->videos.shows, static_cast<int>(&k - cases) + 1);
    }
}

TEST_F(WatchVideoTest, AResultThatComesLaterStillRunsTheReward) {
    e.ads->resultAtOnce = false;
    e.ads->videoReady = true;
    e.run(1);
    button->press();
    EXPECT_EQ(rewards, 0);
    e.ads->finishVideo(ShowResult::Finished);
    EXPECT_EQ(rewards, 1);
}

TEST_F(WatchVideoTest, TheRewardedVideoPathHandsOverTheButtonsRewardAndShows) {
    e.ads->rewarded.loaded = true;
    e.run(1);
    ASSERT_TRUE(watch->isPelion);
    e.ads->takeActions();
    button->press();
    EXPECT_EQ(controller->rewardFunction, watch->RewadFunction);
    EXPECT_EQ(e.ads->actions(), (Calls{"rewarded.show", "rewarded.load"}));
    EXPECT_EQ(rewards, 1) << "the service reported the reward while showing";
    EXPECT_FALSE(watch->isPelion);
    EXPECT_FALSE(watch->isReady);
}

TEST_F(WatchVideoTest, APressAfterTheRewardedVideoLapsedAsksForAnInterstitial) {
    e.ads->rewarded.loaded = true;
    e.run(1);
    // No frame runs after this, so the component still holds isReady and isPelion as true and
    // takes the rewarded path. With nothing loaded there, the recorded calls are an interstitial
    // request and no show.
    e.ads->rewarded.loaded = false;
    e.ads->takeActions();
    watch->ShowWatchVideo();
    EXPECT_EQ(e.ads->actions(), (Calls{"interstitial.destroy", "interstitial.create", "interstitial.load"}));
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(watch->isReady);
}

TEST_F(WatchVideoTest, APressAfterTheVideoLapsedStillGoesToTheVideoService) {
    e.ads->videoReady = true;
    e.run(1);
    // As no frame follows, the press goes by the earlier choice and the service itself reports the
    // failure.
    e.ads->videoReady = false;
    e.ads->videoResult = ShowResult::Failed;
    e.ads->takeActions();
    button->press();
    EXPECT_EQ(e.ads->actions(), Calls{"video.showWithResult"});
    EXPECT_TRUE(e->log().contains(kFailed));
}

TEST_F(WatchVideoTest, HandleShowResultIgnoresAnUnknownResult) {
    watch->HandleShowResult(static_cast<ShowResult>(42));
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(e->log().lines().empty());
}

}  // namespace
