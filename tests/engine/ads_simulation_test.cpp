/*
 * Drives the simulated ad services with a clock moved by hand and checks the screen, the ad
 * objects and the callbacks around each due moment. makeSimulatedAds gives a bundle whose mobile
 * and video services act on one simulation, so they share its time, its screen and its call log. A
 * test asks a service for something, steps the simulation with advance, and reads the outcome,
 * often once just before the due time and once just after. One test hands the bundle's clock to a
 * headless engine instead, so that engine frames move the time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/simulated_ads.h"
#include "support/headless_engine.h"

using namespace bc;

namespace {

// Fill rates of 0 and 1 leave nothing to chance, so tests of timing use 1 and needn't care about
// the seed.
AdSimSettings settings(double delay, double fill, double show, ShowResult result = ShowResult::Finished, std::uint32_t seed = 1) {
    AdSimSettings s;
    s.loadDelay = delay;
    s.fillRate = fill;
    s.showSeconds = show;
    s.videoResult = result;
    s.seed = seed;
    return s;
}

TEST(SimulatedAds, ABannerAppearsWhenLoadedWhereItWasPlaced) {
    auto ads = makeSimulatedAds(settings(1.0, 1.0, 3.0));
    auto& sim = *ads.simulation;
    auto banner = ads.mobile->createBanner("banner-id", AdSize{320, 50}, AdPosition::TopLeft);
    banner->loadAd(AdRequest{});
    // The two steps straddle the 1 s load delay: 0.99 is too early, 1.01 is past it.
    sim.advance(0.99);
    EXPECT_TRUE(sim.screen().banners.empty());
    sim.advance(0.02);
    ASSERT_EQ(sim.screen().banners.size(), 1u);
    const auto b = sim.screen().banners[0];
    EXPECT_EQ(b.adUnitId, "banner-id");
    EXPECT_EQ(b.position, AdPosition::TopLeft);
    EXPECT_EQ(b.size.width, 320);
    EXPECT_EQ(b.size.height, 50);
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);

    banner->hide();
    EXPECT_TRUE(sim.screen().banners.empty());
    banner->show();
    EXPECT_EQ(sim.screen().banners.size(), 1u);
    banner->destroy();
    EXPECT_TRUE(sim.screen().banners.empty());
    banner->show();  // a destroyed banner stays gone
    EXPECT_TRUE(sim.screen().banners.empty());

    auto dropped = ads.mobile->createBanner("other", AdSize{}, AdPosition::Bottom);
    dropped->loadAd(AdRequest{});
    sim.advance(1.0);
    // Only the new banner counts here; the destroyed one must not come back while the clock runs.
    EXPECT_EQ(sim.screen().banners.size(), 1u);
    dropped.reset();  // letting go of the view takes it off the screen
    EXPECT_TRUE(sim.screen().banners.empty());

    // The log records what was asked, not what took effect: the show after destroy is in it, while
    // dropping a view adds no entry.
    EXPECT_EQ(sim.calls(), (std::vector<std::string>{"banner.create", "banner.load", "banner.hide", "banner.show", "banner.destroy",
                                                      "banner.show", "banner.create", "banner.load"}));
    // calls() leaves the log in place, so all eight entries are still there for takeCalls(), which
    // hands them over and empties it.
    EXPECT_EQ(sim.takeCalls().size(), 8u);
    EXPECT_TRUE(sim.calls().empty());
}

TEST(SimulatedAds, AnInterstitialIsShownOnceAsAnOverlayForItsTime) {
    auto ads = makeSimulatedAds(settings(0.5, 1.0, 3.0));
    auto& sim = *ads.simulation;
    auto ad = ads.mobile->createInterstitial("inter-id");
    ad->show();  // nothing loaded yet
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);
    ad->loadAd(AdRequest{});
    EXPECT_FALSE(ad->isLoaded());
    sim.advance(0.5);
    // The early show was not kept for later: had it gone up on loading, the ad would no longer
    // count as loaded.
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    // Showing uses up the loaded ad, so another show needs another load.
    EXPECT_FALSE(ad->isLoaded());
    auto screen = sim.screen();
    EXPECT_EQ(screen.overlay, AdOverlay::Interstitial);
    EXPECT_EQ(screen.label, "Interstitial ad");
    EXPECT_EQ(screen.adUnitId, "inter-id");
    EXPECT_DOUBLE_EQ(screen.remaining, 3.0);

    // A new one loads and is refused while the overlay is up; destroying the shown one keeps it up.
    auto next = ads.mobile->createInterstitial("inter-id");
    next->loadAd(AdRequest{});
    ad->destroy();
    // The second ad loads 0.5 s into this step, while the first has used 2 of its 3 seconds.
    sim.advance(2.0);
    ASSERT_TRUE(next->isLoaded());
    next->show();
    // A refused show does not use the ad up, which is why the same one can be shown below without
    // a new load.
    EXPECT_TRUE(next->isLoaded());
    EXPECT_EQ(sim.screen().overlay, AdOverlay::Interstitial);
    EXPECT_NEAR(sim.screen().remaining, 1.0, 1e-9);
    // The overlay has now been up for 2.999 s of its 3, and the next step takes it to 3.001.
    sim.advance(0.999);
    EXPECT_EQ(sim.screen().overlay, AdOverlay::Interstitial);
    sim.advance(0.002);
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);
    EXPECT_EQ(sim.screen().label, "");
    next->show();
    EXPECT_EQ(sim.screen().overlay, AdOverlay::Interstitial);
}

TEST(SimulatedAds, HeadlessOverlaysCloseOnTheNextTick) {
    auto ads = makeSimulatedAds(settings(0, 1.0, 0));
    auto& sim = *ads.simulation;
    auto ad = ads.mobile->createInterstitial("i");
    ad->loadAd(AdRequest{});
    EXPECT_TRUE(ad->isLoaded());  // no delay
    ad->show();
    // Even a show time of 0 puts the overlay up until the clock is next advanced, so code that
    // polls the screen in between can see it.
    EXPECT_EQ(sim.screen().overlay, AdOverlay::Interstitial);
    sim.advance(1.0 / 60);
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);
}

TEST(SimulatedAds, FillRateDecidesLoadsFromTheSeed) {
    struct Case {
        double fill;
        int lo, hi;  // filled loads out of 1000
    };
    // With 1000 loads the spread is about 16 fills at a rate of 0.5 and 9.5 at 0.9, so the bounds
    // lie roughly three spreads either side. The seed is fixed, so a passing count stays the same
    // from run to run.
    for (const Case& c : {Case{0.0, 0, 0}, Case{1.0, 1000, 1000}, Case{0.5, 450, 550}, Case{0.9, 870, 930}}) {
        auto ads = makeSimulatedAds(settings(0.25, c.fill, 0));
        auto ad = ads.mobile->createInterstitial("i");
        int filled = 0;
        for (int i = 0; i < 1000; ++i) {
            // The same ad is asked again each round and must take the new outcome. If an earlier
            // fill stuck, a rate of 0.5 would count nearly 1000.
            ad->loadAd(AdRequest{});
            ads.simulation->advance(0.25);
            filled += ad->isLoaded();
        }
        EXPECT_GE(filled, c.lo) << c.fill;
        EXPECT_LE(filled, c.hi) << c.fill;
    }
}

// The fills of a run of loads over every kind of ad, as a string of 0 and 1.
std::string fills(std::uint32_t seed) {
    auto ads = makeSimulatedAds(settings(0.1, 0.5, 0, ShowResult::Finished, seed));
    auto banner = ads.mobile->createBanner("b", AdSize{}, AdPosition::Top);
    auto inter = ads.mobile->createInterstitial("i");
    auto& rewarded = ads.mobile->rewardBasedVideo();
    std::string out;
    // Forty rounds of three loads give 120 characters, far too many for two seeds to agree by
    // luck.
    for (int i = 0; i < 40; ++i) {
        banner->loadAd(AdRequest{});
        inter->loadAd(AdRequest{});
        rewarded.loadAd(AdRequest{}, "r");
        ads.simulation->advance(0.1);
        out += ads.simulation->screen().banners.empty() ? '0' : '1';
        out += inter->isLoaded() ? '1' : '0';
        out += rewarded.isLoaded() ? '1' : '0';
    }
    return out;
}

TEST(SimulatedAds, TheSameSeedGivesTheSameRun) {
    // Each call builds its own simulation, so equal strings mean that the draws hang on the seed
    // and on nothing left over from an earlier run.
    EXPECT_EQ(fills(7), fills(7));
    EXPECT_NE(fills(7), fills(8));
    const std::string f = fills(7);
    EXPECT_NE(f.find('0'), std::string::npos);
    EXPECT_NE(f.find('1'), std::string::npos);
}

// Shared by both parameterised suites below; the video service has no rewards, so its cases leave
// that count at 0 and its test does not read it.
struct ResultCase {
    ShowResult result;
    bool overlay;   // the video appears
    int rewards;    // per subscriber
};

class RewardedVideoResult : public testing::TestWithParam<ResultCase> {};

// The video loads for 1 s and plays for 2. A failed one still uses up the load but shows no
// overlay, and a skipped one plays without a reward.
TEST_P(RewardedVideoResult, RewardsOnlyAFinishedVideoWhenItCloses) {
    auto ads = makeSimulatedAds(settings(1.0, 1.0, 2.0, GetParam().result));
    auto& sim = *ads.simulation;
    auto& rewarded = ads.mobile->rewardBasedVideo();
    EXPECT_EQ(&rewarded, &ads.mobile->rewardBasedVideo());  // one per process
    int first = 0, second = 0;
    const void* sender = nullptr;
    Reward got;
    rewarded.onRewarded([&](const void* s, const Reward& r) {
        ++first;
        sender = s;
        got = r;
    });
    // A second subscriber joins the first rather than replacing it, so both counts must match.
    rewarded.onRewarded([&](const void*, const Reward&) { ++second; });

    rewarded.show();  // nothing loaded: nothing happens
    rewarded.loadAd(AdRequest{}, "rewarded-id");
    sim.advance(1.0);
    ASSERT_TRUE(rewarded.isLoaded());
    rewarded.show();
    EXPECT_FALSE(rewarded.isLoaded());
    EXPECT_EQ(sim.screen().overlay, GetParam().overlay ? AdOverlay::RewardedVideo : AdOverlay::None);
    if (GetParam().overlay) {
        EXPECT_EQ(sim.screen().adUnitId, "rewarded-id");
    }
    // At 1.9 s the video is still up and no reward may have come; the next step passes its end at
    // 2 s.
    sim.advance(1.9);
    EXPECT_EQ(first, 0);
    sim.advance(0.2);
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);
    EXPECT_EQ(first, GetParam().rewards);
    EXPECT_EQ(second, GetParam().rewards);
    // Without a reward the handler never ran, so sender is still null and there is nothing to
    // compare.
    if (GetParam().rewards) {
        EXPECT_EQ(sender, &rewarded);
        EXPECT_EQ(got.type, "coins");
        EXPECT_EQ(got.amount, 1);
    }
    sim.advance(5);
    EXPECT_EQ(first, GetParam().rewards);  // once
}

// The result's name becomes the end of the test's name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Results, RewardedVideoResult,
                         testing::Values(ResultCase{ShowResult::Finished, true, 1}, ResultCase{ShowResult::Skipped, true, 0},
                                         ResultCase{ShowResult::Failed, false, 0}),
                         [](const auto& info) { return std::string(showResultName(info.param.result)); });

class VideoAdResult : public testing::TestWithParam<ResultCase> {};

TEST_P(VideoAdResult, ReportsTheSetResultWhenTheVideoEnds) {
    auto ads = makeSimulatedAds(settings(1.0, 1.0, 2.0, GetParam().result));
    auto& sim = *ads.simulation;
    auto& video = *ads.video;
    EXPECT_FALSE(video.isInitialized());
    EXPECT_FALSE(video.isReady());
    // Initialising also starts the first load: no load call follows, yet a video is ready 1 s
    // later.
    video.initialize("game-id", false);
    EXPECT_TRUE(video.isInitialized());
    EXPECT_FALSE(video.isReady());
    sim.advance(1.0);
    ASSERT_TRUE(video.isReady());

    std::vector<ShowResult> results;
    video.show([&](ShowResult r) { results.push_back(r); });
    EXPECT_TRUE(results.empty());  // never inside the call
    EXPECT_FALSE(video.isReady());
    EXPECT_EQ(sim.screen().overlay, GetParam().overlay ? AdOverlay::Video : AdOverlay::None);
    if (GetParam().overlay) {
        EXPECT_EQ(sim.screen().label, "Video ad");
        EXPECT_EQ(sim.screen().adUnitId, "game-id");
        sim.advance(1.9);
        EXPECT_TRUE(results.empty());
        sim.advance(0.2);
    } else {
        // A failed show has no overlay to wait for, so its result comes with the next small step
        // instead of after 2 s.
        sim.advance(0.01);
    }
    // Comparing the whole list also catches a result that is reported twice.
    EXPECT_EQ(results, std::vector<ShowResult>{GetParam().result});
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);
    // The next video loads from then on.
    EXPECT_FALSE(video.isReady());
    // Slightly more than the 1 s load delay, counted from the end of the last video and without
    // another initialize.
    sim.advance(1.01);
    EXPECT_TRUE(video.isReady());
}

INSTANTIATE_TEST_SUITE_P(Results, VideoAdResult,
                         testing::Values(ResultCase{ShowResult::Finished, true, 0}, ResultCase{ShowResult::Skipped, true, 0},
                                         ResultCase{ShowResult::Failed, false, 0}),
                         [](const auto& info) { return std::string(showResultName(info.param.result)); });

TEST(SimulatedAds, AVideoShownWhenNoneIsReadyFailsOnTheNextTick) {
    auto ads = makeSimulatedAds(settings(1.0, 1.0, 2.0));
    auto& sim = *ads.simulation;
    std::vector<ShowResult> results;
    ads.video->show([&](ShowResult r) { results.push_back(r); });  // not even initialised
    EXPECT_TRUE(results.empty());
    // A step of no length is enough: the pending result waits for a call to advance, not for time
    // to pass.
    sim.advance(0);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    ads.video->show();  // no callback: nothing to report
    sim.advance(0);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(sim.screen().overlay, AdOverlay::None);
    ads.video->initialize("g", false);
    ads.video->initialize("other", false);  // once only
    EXPECT_EQ(sim.calls(), (std::vector<std::string>{"video.show", "video.show", "video.initialize", "video.initialize"}));
}

TEST(SimulatedAds, TheVideoServiceLoadsAgainAfterAnEmptyLoad) {
    auto ads = makeSimulatedAds(settings(1.0, 0.5, 0, ShowResult::Finished, 3));
    ads.video->initialize("g", false);
    int ticks = 0;
    // At a fill rate of 0.5 some loads come back empty, and the service has to try again by
    // itself. The bound turns a service that gives up into a failed test rather than an endless
    // loop.
    while (!ads.video->isReady() && ticks < 100) {
        ads.simulation->advance(1.0);
        ++ticks;
    }
    EXPECT_TRUE(ads.video->isReady());
    // At a fill rate of 0 the retries go on without ever making a video ready.
    auto never = makeSimulatedAds(settings(1.0, 0.0, 0));
    never.video->initialize("g", false);
    for (int i = 0; i < 20; ++i) never.simulation->advance(1.0);
    EXPECT_FALSE(never.video->isReady());
}

TEST(SimulatedAds, TheClockRunsOnRealTimeEvenWhenTheGameIsPausedOrHitches) {
    struct Case {
        const char* name;
        float scale;
        int frames;
        float dt;
        bool loaded;  // an interstitial that takes 1 s to load
    };
    // Frames times dt gives the real time: 30/60 is 0.5 s, 61/60 just over 1 s, and three frames
    // of 0.3 s only 0.9 s.
    const Case cases[] = {
        {"paused, half a second", 0, 30, 1.0f / 60, false},
        {"paused, past a second", 0, 61, 1.0f / 60, true},
        {"one 2 s hitch", 1, 1, 2.0f, true},
        {"a hitch while paused", 0, 1, 1.5f, true},
        {"three long frames", 1, 3, 0.3f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::HeadlessEngine engine;
        auto ads = makeSimulatedAds(settings(1.0, 1.0, 3.0));
        // Copied because the clock is about to move into the engine, while the test still reads
        // the simulation afterwards.
        auto sim = ads.simulation;
        engine->addSystem(std::move(ads.clock));
        ASSERT_NE(engine->system<AdClock>(), nullptr);
        EXPECT_EQ(&engine->system<AdClock>()->simulation(), sim.get());
        auto ad = ads.mobile->createInterstitial("i");
        // The load starts before the first frame, so the whole run counts towards its 1 s.
        ad->loadAd(AdRequest{});
        engine->setTimeScale(k.scale);
        engine.run(k.frames, k.dt);
        EXPECT_EQ(ad->isLoaded(), k.loaded);
        // The full time must arrive whatever the time scale, and a 2 s frame must not be cut
        // short. The tolerance covers the rounding of summed float steps.
        EXPECT_NEAR(sim->now(), k.frames * k.dt, 1e-5);
    }
}

// The fill rate must lie in 0 to 1 and both times must not be negative; 0 is allowed, as the
// headless case above relies on it.
TEST(SimulatedAds, BadSettingsAreRefused) {
    EXPECT_THROW(AdSimulation(settings(1, 1.5, 1)), std::invalid_argument);
    EXPECT_THROW(AdSimulation(settings(1, -0.1, 1)), std::invalid_argument);
    EXPECT_THROW(AdSimulation(settings(-1, 1, 1)), std::invalid_argument);
    EXPECT_THROW(AdSimulation(settings(1, 1, -1)), std::invalid_argument);
}

}  // namespace
