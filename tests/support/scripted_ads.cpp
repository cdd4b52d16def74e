/*
 * Plays both advertising services from one shared script. Each method of the fakes first passes
 * its name to record, which logs it and may throw the scripted failure, and then updates the
 * script's state. Tests set the fills and results beforehand, and read the calls and counters
 * afterwards. Rewards and video results can come at once or be handed out later by the test.
 */
#include "support/scripted_ads.h"

#include <stdexcept>

namespace bc::test {

namespace {

// Matches names such as "interstitial.isLoaded" and "video.isReady"; "video.initialize" has no
// ".is" and stays an action.
bool isQuery(const std::string& call) { return call.find(".is") != std::string::npos; }

class Banner final : public BannerView {
public:
    Banner(std::shared_ptr<ScriptedAds> s, std::shared_ptr<ScriptedAds::Banner> b) : s_(std::move(s)), b_(std::move(b)) {}
    // Recorded first, so a scripted failure leaves the counter unchanged.
    void loadAd(const AdRequest&) override { s_->record("banner.load"); ++b_->loads; }
    void show() override { s_->record("banner.show"); b_->shown = true; }
    void hide() override { s_->record("banner.hide"); b_->shown = false; }
    void destroy() override { s_->record("banner.destroy"); b_->destroyed = true; }

private:
    std::shared_ptr<ScriptedAds> s_;
    std::shared_ptr<ScriptedAds::Banner> b_;
};

class Interstitial final : public InterstitialAd {
public:
    Interstitial(std::shared_ptr<ScriptedAds> s, std::shared_ptr<ScriptedAds::Interstitial> i)
        : s_(std::move(s)), i_(std::move(i)) {}
    void loadAd(const AdRequest&) override {
        s_->record("interstitial.load");
        ++i_->loads;
        // The fill is decided at load time; changing interstitialFills later has no effect until
        // the next load.
        i_->loaded = s_->interstitialFills;
    }
    bool isLoaded() const override {
        s_->record("interstitial.isLoaded");
        return i_->loaded && !i_->destroyed;
    }
    void show() override {
        s_->record("interstitial.show");
        ++i_->shows;
        i_->loaded = false;  // an interstitial shows once
    }
    void destroy() override { s_->record("interstitial.destroy"); i_->destroyed = true; }

private:
    std::shared_ptr<ScriptedAds> s_;
    std::shared_ptr<ScriptedAds::Interstitial> i_;
};

class Rewarded final : public RewardBasedVideoAd {
public:
    explicit Rewarded(std::shared_ptr<ScriptedAds> s) : s_(std::move(s)) {}
    void onRewarded(RewardHandler handler) override {
        s_->record("rewarded.subscribe");
        // Handlers add up: subscribing twice means two calls for one reward.
        s_->rewarded.handlers.push_back(std::move(handler));
    }
    void loadAd(const AdRequest&, const std::string& adUnitId) override {
        s_->record("rewarded.load");
        ++s_->rewarded.loads;
        s_->rewarded.adUnitId = adUnitId;
        s_->rewarded.loaded = s_->rewardedFills;
    }
    bool isLoaded() const override {
        s_->record("rewarded.isLoaded");
        return s_->rewarded.loaded;
    }
    void show() override {
        s_->record("rewarded.show");
        ++s_->rewarded.shows;
        // Cleared before the reward is granted, so a handler that loads the next ad does not have
        // its result wiped.
        s_->rewarded.loaded = false;
        if (s_->rewardOnShow) s_->grantReward();
    }

private:
    std::shared_ptr<ScriptedAds> s_;
};

class Mobile final : public MobileAds {
public:
    // Members are built in declaration order, so s_ copies the pointer before rewarded_ moves it
    // away.
    explicit Mobile(std::shared_ptr<ScriptedAds> s) : s_(s), rewarded_(std::move(s)) {}
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition pos) override {
        s_->record("banner.create");
        // The state is shared between the script and the returned view, so a test can still
        // inspect it after the game has dropped the view.
        auto b = std::make_shared<ScriptedAds::Banner>();
        b->adUnitId = adUnitId;
        b->size = size;
        b->position = pos;
        s_->banners.push_back(b);
        return std::make_unique<Banner>(s_, b);
    }
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override {
        s_->record("interstitial.create");
        auto i = std::make_shared<ScriptedAds::Interstitial>();
        i->adUnitId = adUnitId;
        s_->interstitials.push_back(i);
        return std::make_unique<Interstitial>(s_, i);
    }
    // The same object on each call, owned here, so callers must not outlive this service with the
    // reference.
    RewardBasedVideoAd& rewardBasedVideo() override { return rewarded_; }

private:
    std::shared_ptr<ScriptedAds> s_;
    Rewarded rewarded_;
};

class Video final : public VideoAds {
public:
    explicit Video(std::shared_ptr<ScriptedAds> s) : s_(std::move(s)) {}
    bool isInitialized() const override {
        s_->record("video.isInitialized");
        return s_->videos.initialized;
    }
    void initialize(const std::string& gameId, bool testMode) override {
        s_->record("video.initialize");
        s_->videos.initialized = true;
        s_->videos.gameId = gameId;
        s_->videos.testMode = testMode;
    }
    bool isReady() const override {
        s_->record("video.isReady");
        return s_->videoReady;
    }
    void show() override {
        s_->record("video.show");
        ++s_->videos.shows;
    }
    void show(std::function<void(ShowResult)> onResult) override {
        s_->record("video.showWithResult");
        ++s_->videos.shows;
        if (s_->resultAtOnce) {
            if (onResult) onResult(s_->videoResult);
        } else {
            // Kept until finishVideo; another show before then replaces it, and the earlier
            // callback is not run.
            s_->videos.pending = std::move(onResult);
        }
    }

private:
    std::shared_ptr<ScriptedAds> s_;
};

}  // namespace

void ScriptedAds::record(std::string call) {
    // Worked out before the move below empties the name. An empty failOn means that nothing fails.
    const bool fail = !failOn.empty() && call == failOn;
    // Logged before the throw, so the failing call is in the record too.
    calls.push_back(std::move(call));
    if (fail) throw std::runtime_error("scripted failure of " + failOn);
}

std::vector<std::string> ScriptedAds::actions() const {
    std::vector<std::string> out;
    for (auto& c : calls)
        if (!isQuery(c)) out.push_back(c);
    return out;
}

std::vector<std::string> ScriptedAds::takeActions() {
    auto out = actions();
    // Drops the queries as well, although they are not part of the result.
    calls.clear();
    return out;
}

void ScriptedAds::setInterstitialLoaded(bool loaded) {
    // Does nothing when there is no current interstitial.
    if (auto* i = currentInterstitial()) i->loaded = loaded;
}

void ScriptedAds::grantReward(const Reward& reward) {
    // Handlers may subscribe more; run the ones there now.
    const auto handlers = rewarded.handlers;
    for (auto& h : handlers) h(this, reward);
}

void ScriptedAds::finishVideo(ShowResult result) {
    // Moved out before the call, so a callback that shows another video can store a new one
    // without it being lost.
    auto f = std::move(videos.pending);
    // A moved-from std::function has an unspecified value; the reset makes a second finish do
    // nothing.
    videos.pending = nullptr;
    if (f) f(result);
}

ScriptedAdServices makeScriptedAdServices(std::shared_ptr<ScriptedAds> script) {
    ScriptedAdServices s;
    // Copied here and moved on the next line, so the order matters: both services must hold the
    // same script.
    s.mobile = std::make_unique<Mobile>(script);
    s.video = std::make_unique<Video>(std::move(script));
    return s;
}

}  // namespace bc::test
