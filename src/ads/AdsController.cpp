/*
 * Keeps one advertising controller alive across scenes and routes the game's ad calls to two
 * services, the mobile ads and the video ads. The controller is remembered by object id, so each
 * use looks it up afresh and gets null once the object is gone. awake settles which controller
 * stays, and start creates the ad handles that most show and hide calls depend on. Non-rewarded
 * ads first consult a stored switch, and the steps taken are noted in one bounded list.
 */
#include "ads/AdsController.h"

#include <stdexcept>

#include "ads/ads_keys.h"
#include "platform/app_config.h"
#include "platform/settings.h"

namespace bc {

ObjectId AdsController::_instance = 0;

namespace {
constexpr std::size_t kMaxCalls = 256;
constexpr const char* kAdsSwitch = storeKeys::isAdsPlay;
}  // namespace

AdsController::AdsController() {
    const AdIdentifiers& ids = adIdentifiers();
    BannerID = ids.BannerID;
    InterstitialID = ids.InterstitialID;
    RewardedVideoID = ids.RewardedVideoID;
    VexaID = ids.VexaID;
}

void AdsController::describe(Fields<AdsController>& f) {
    f.field("rewardFunction", &AdsController::rewardFunction)
        .field("BannerID", &AdsController::BannerID)
        .field("InterstitialID", &AdsController::InterstitialID)
        .field("RewardedVideoID", &AdsController::RewardedVideoID)
        .field("VexaID", &AdsController::VexaID)
        .op("Initialize", &AdsController::Initialize)
        .op("ShowBanner", &AdsController::ShowBanner)
        .op("HideBanner", &AdsController::HideBanner)
        .op("ShowInterstitial", &AdsController::ShowInterstitial)
        .op("LevelPauseCompletePanel", &AdsController::LevelPauseCompletePanel)
        .op("VexaAds", &AdsController::VexaAds)
        .op("Levelfaild", &AdsController::Levelfaild)
        .op("ShowRewaredVideo", &AdsController::ShowRewaredVideo);
}

namespace {
// A recorded controller counts only while its object lives.
AdsController* liveController(Engine& engine, ObjectId id) {
    if (id == 0) return nullptr;
    GameObject* o = engine.find(id);
    return o ? o->getComponent<AdsController>() : nullptr;
}
}  // namespace

AdsController* AdsController::Recorded(Engine& engine) { return liveController(engine, _instance); }

// Tries the recorded id, then a controller already present, then the template, and records the id
// at each fallback so that later calls take the short way. A template without the component throws
// SceneError instead of giving null.
AdsController* AdsController::Instance(Engine& engine) {
    AdsController* c = liveController(engine, _instance);
    if (!c) {
        c = engine.findObjectOfType<AdsController>();
        _instance = c ? c->gameObject().id() : 0;
    }
    if (!c) {
        GameObject* made = engine.instantiateTemplate("AdsController");
        c = made->getComponent<AdsController>();
        if (!c) throw SceneError("template 'AdsController': object '" + made->name() + "' carries no AdsController");
        _instance = made->id();
    }
    return c;
}

void AdsController::awake() {
    // When a recorded controller is alive, this object is destroyed and the record stays as it is;
    // otherwise this one takes the record and survives scene loads.
    if (liveController(engine(), _instance)) {
        engine().destroy(&gameObject());
        return;
    }
    _instance = gameObject().id();
    engine().dontDestroyOnLoad(gameObject());
}

void AdsController::start() {
    rewardBasedVideo = &engine().mobileAds().rewardBasedVideo();
    // The service outlives scenes and cannot unsubscribe: reach the controller through its id.
    Engine* eng = &engine();
    const ObjectId self = gameObject().id();
    rewardBasedVideo->onRewarded([eng, self](const void* sender, const Reward& reward) {
        if (AdsController* c = liveController(*eng, self)) c->RewaredVideoResult(sender, reward);
    });
    RequestBanner();
    RequestInterstitial();
    RequestRewardBasedVideo();
    VideoAds& video = engine().videoAds();
    // The video service belongs to the engine, not to this controller, so it may have been
    // initialized already.
    if (!video.isInitialized()) {
        note("video.initialize");
        video.initialize(VexaID, false);
    }
    SettingsStore& s = engine().settings();
    // Written only when the key is absent, so a choice already in the store is kept.
    if (!s.hasKey(kAdsSwitch)) s.setInt(kAdsSwitch, 0);
}

bool AdsController::adsOff() const { return engine().settings().getInt(kAdsSwitch) != 0; }

void AdsController::note(const char* call) {
    // At 256 entries the oldest 128 go before the new one is added, leaving 129, so the list never
    // exceeds 256.
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    calls_.emplace_back(call);
}

std::vector<std::string> AdsController::takeCalls() {
    std::vector<std::string> out;
    // The swap hands the entries over without copying them and leaves the list empty for the next
    // take.
    out.swap(calls_);
    return out;
}

// The banner and interstitial methods check the switch first, so with ads off an early call
// returns quietly instead of throwing. The rewarded methods ignore the switch and come straight
// here.
void AdsController::requireStarted(const char* op) const {
    if (!bannerView || !interstitial || !rewardBasedVideo)
        throw std::logic_error(std::string("AdsController.") + op +
                               " was called before the controller's first frame, when it has no ads yet");
}

void AdsController::RequestBanner() {
    note("RequestBanner");
    if (bannerView) bannerView->destroy();
    bannerView = engine().mobileAds().createBanner(BannerID, AdSize{320, 50}, AdPosition::TopLeft);
    bannerView->loadAd(request());
}

void AdsController::RequestInterstitial() {
    note("RequestInterstitial");
    if (interstitial) interstitial->destroy();
    interstitial = engine().mobileAds().createInterstitial(InterstitialID);
    interstitial->loadAd(request());
}

void AdsController::RequestRewardBasedVideo() {
    note("RequestRewardBasedVideo");
    // The rewarded ad is the service's own object, so there is no handle to destroy and replace as
    // with the other two.
    engine().mobileAds().rewardBasedVideo().loadAd(request(), RewardedVideoID);
}

void AdsController::ShowBanner() {
    note("ShowBanner");
    if (adsOff()) return;
    requireStarted("ShowBanner");
    note("banner.show");
    bannerView->show();
}

void AdsController::HideBanner() {
    note("HideBanner");
    if (adsOff()) return;
    requireStarted("HideBanner");
    note("banner.hide");
    bannerView->hide();
}

void AdsController::ShowInterstitial() {
    note("ShowInterstitial");
    if (adsOff()) return;
    requireStarted("ShowInterstitial");
    if (interstitial->isLoaded()) {
        note("interstitial.show");
        interstitial->show();
    }
    // Runs whether or not an ad was shown, so one that was not loaded yet is replaced by a new
    // request.
    RequestInterstitial();
}

// Prefers a loaded interstitial, then a ready video. After a video the current interstitial is
// kept; in the other two cases a new one is requested.
void AdsController::LevelPauseCompletePanel() {
    note("LevelPauseCompletePanel");
    if (adsOff()) return;
    requireStarted("LevelPauseCompletePanel");
    if (interstitial->isLoaded()) {
        note("interstitial.show");
        interstitial->show();
        RequestInterstitial();
    } else if (engine().videoAds().isReady()) {
        note("video.show");
        engine().videoAds().show();
    } else {
        RequestInterstitial();
    }
}

// Uses only the engine's video service, none of the handles made in start, so it needs no
// requireStarted.
void AdsController::VexaAds() {
    note("VexaAds");
    if (adsOff()) return;
    if (engine().videoAds().isReady()) {
        note("video.show");
        engine().videoAds().show();
    }
}

bool AdsController::isRewaredVideo() {
    requireStarted("isRewaredVideo");
    return rewardBasedVideo->isLoaded();
}

void AdsController::ShowRewaredVideo() {
    note("ShowRewaredVideo");
    requireStarted("ShowRewaredVideo");
    if (rewardBasedVideo->isLoaded()) {
        note("rewarded.show");
        // No reward is given here: it arrives through the callback registered in start, which
        // calls RewaredVideoResult.
        rewardBasedVideo->show();
        RequestRewardBasedVideo();
    } else {
        RequestInterstitial();
    }
}

void AdsController::RewaredVideoResult(const void*, const Reward&) {
    note("RewaredVideoResult");
    // Runs whichever list is set when the reward arrives, not the one set when the video was
    // shown. A null list gives nothing.
    if (rewardFunction) rewardFunction->invoke(engine());
}

}  // namespace bc
