/*
 * Abstract interfaces through which the engine offers two separate advertising services. MobileAds
 * creates banners and interstitials that the caller owns, and lends out a single rewarded video;
 * each of these takes an AdRequest to load before it is shown. VideoAds has no load call: it is
 * initialized with a game id and then asked whether it is ready.
 */
#pragma once
// The two advertising services: the mobile ads service (banners, interstitials and the
// process-wide rewarded-video service) and the video-ads service.
#include <functional>
#include <memory>
#include <string>

namespace bc {

struct AdRequest {};  // built fresh for each load, with nothing added

struct AdSize { int width = 320, height = 50; };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    using RewardHandler = std::function<void(const void* sender, const Reward& reward)>;
    // There is no call to remove a handler, so whatever it captures must stay valid for as long as
    // this object may call it.
    virtual void onRewarded(RewardHandler handler) = 0;  // adds a subscriber
    // The ad unit comes with each load because this one object is shared, whereas banners and
    // interstitials get theirs at creation.
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class MobileAds {
public:
    virtual ~MobileAds() = default;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition pos) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual RewardBasedVideoAd& rewardBasedVideo() = 0;  // one per process
};

enum class ShowResult { Failed, Skipped, Finished };

class VideoAds {
public:
    virtual ~VideoAds() = default;
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady() const = 0;  // default placement
    virtual void show() = 0;
    virtual void show(std::function<void(ShowResult)> onResult) = 0;
};

}  // namespace bc
