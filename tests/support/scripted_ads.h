#pragma once
// Advertising services for tests: the test decides what is loaded or ready and how a video
// ends, and reads back every call the game made, in order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace bc::test {

class ScriptedAds {
public:
    // --- what loads and shows do; set by the test at any time ---
    bool interstitialFills = true;  // a load makes that interstitial loaded
    bool rewardedFills = true;      // a load makes the rewarded video loaded
    bool rewardOnShow = true;       // a shown rewarded video reports its reward at once
    bool videoReady = false;        // the video-ads service has a video (default placement)
    ShowResult videoResult = ShowResult::Finished;
    bool resultAtOnce = true;       // else the result waits for finishVideo()
    std::string failOn;             // a call of this name throws, after being recorded

    struct Banner {
        std::string adUnitId;
        AdSize size;
        AdPosition position = AdPosition::Top;
        int loads = 0;
        bool shown = false, destroyed = false;
    };
    struct Interstitial {
        std::string adUnitId;
        int loads = 0, shows = 0;
        bool loaded = false, destroyed = false;
    };
    struct Rewarded {
        std::string adUnitId;  // of the last load
        int loads = 0, shows = 0;
        bool loaded = false;
        std::vector<RewardBasedVideoAd::RewardHandler> handlers;
    };
    struct Videos {
        bool initialized = false;
        std::string gameId;
        bool testMode = true;
        int shows = 0;
        std::function<void(ShowResult)> pending;
    };

    // Every banner and interstitial ever made, oldest first; the game's handles point here.
    std::vector<std::shared_ptr<Banner>> banners;
    std::vector<std::shared_ptr<Interstitial>> interstitials;
    Rewarded rewarded;
    Videos videos;

    // "banner.create", "interstitial.load", "video.isReady", ...: every call, queries included.
    std::vector<std::string> calls;
    // The calls without the queries (is-loaded, is-ready, is-initialised).
    std::vector<std::string> actions() const;
    std::vector<std::string> takeActions();  // and forgets every call so far

    Interstitial* currentInterstitial() const { return interstitials.empty() ? nullptr : interstitials.back().get(); }
    void setInterstitialLoaded(bool loaded);  // the newest one
    // The rewarded-video service reports a reward to its subscribers.
    void grantReward(const Reward& reward = {"coins", 1});
    // Delivers a show result held back while resultAtOnce was false.
    void finishVideo(ShowResult result);

    void record(std::string call);  // throws when the call is failOn
};

struct ScriptedAdServices {
    std::unique_ptr<MobileAds> mobile;
    std::unique_ptr<VideoAds> video;
};
ScriptedAdServices makeScriptedAdServices(std::shared_ptr<ScriptedAds> script);

}  // namespace bc::test
