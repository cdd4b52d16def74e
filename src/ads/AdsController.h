#pragma once
// The one long-lived advertising controller: banner, interstitials, rewarded videos and the
// video-ads service's videos. Made from the template "AdsController" and kept across scenes.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/events.h"
#include "platform/reflect.h"

namespace bc {

class AdsController : public Component {
public:
    AdsController();

    // Run when the rewarded-video service reports a reward; WatchVideo hands over its own list.
    std::shared_ptr<EventList> rewardFunction = std::make_shared<EventList>();
    std::string BannerID;
    std::string InterstitialID;
    std::string RewardedVideoID;
    std::string VexaID;
    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<InterstitialAd> interstitial;
    RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the service's own, one per process

    // The live controller, made from the template when there is none.
    static AdsController* Instance(Engine& engine);
    // The recorded controller if it lives, without making one.
    static AdsController* Recorded(Engine& engine);

    void Initialize() {}
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void LevelPauseCompletePanel();
    void VexaAds();
    void Levelfaild() {}
    bool isRewaredVideo();
    void ShowRewaredVideo();
    void RewaredVideoResult(const void* sender, const Reward& reward);

    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    AdRequest request() const { return AdRequest{}; }

    // What the controller did since the last take ("ShowInterstitial", "interstitial.show",
    // "RequestInterstitial", ...), for traces. Keeps the newest entries only.
    std::vector<std::string> takeCalls();

    void awake() override;
    void start() override;

    static void describe(Fields<AdsController>& f);

private:
    bool adsOff() const;
    void note(const char* call);
    // A show or hide before the first frame finds no handles: a fault of the caller.
    void requireStarted(const char* op) const;

    static ObjectId _instance;  // the recorded controller's object; 0 for none
    std::vector<std::string> calls_;
};

}  // namespace bc
