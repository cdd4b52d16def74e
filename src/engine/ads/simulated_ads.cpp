/*
 * Simulates banners, interstitials, rewarded videos and plain videos on a clock of their own. The
 * service classes log the game's calls and change one shared AdSimulation, where a load is a
 * record whose outcome and ready time are fixed when it is requested. Time moves only in
 * advance(), which AdClock calls after the frame's update; it closes a due overlay and then runs
 * the callbacks that are waiting. Interstitials and both kinds of video share a single overlay, so
 * a show while one is up opens nothing.
 */
#include "engine/ads/simulated_ads.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine.h"

namespace bc {

const char* showResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Finished: return "finished";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Failed: return "failed";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "failed";
}

// The generator is seeded from settings_, which must therefore stay declared before rng_. Settings
// can also be built in code without parseAdsConfig, so the ranges are checked here too; the
// negated tests refuse NaN as well.
AdSimulation::AdSimulation(AdSimSettings settings) : settings_(std::move(settings)), rng_(settings_.seed) {
    if (!(settings_.fillRate >= 0 && settings_.fillRate <= 1)) throw std::invalid_argument("ad fill rate must be from 0 to 1");
    if (!(settings_.loadDelay >= 0) || !std::isfinite(settings_.loadDelay)) throw std::invalid_argument("ad load delay must be 0 or more seconds");
    if (!(settings_.showSeconds >= 0) || !std::isfinite(settings_.showSeconds)) throw std::invalid_argument("ad show time must be 0 or more seconds");
}

// The outcome is decided now and stays hidden until loaded() sees the clock reach readyAt. Each
// load takes one draw, so with a given seed the order of the loads decides which of them fill.
AdSimulation::Load AdSimulation::startLoad() {
    // 24 bits of the generator's standard output sequence: the same draws on every build.
    const double draw = static_cast<double>(rng_() >> 8) / 16777216.0;
    // The draw is at least 0 and below 1, at most 16777215 / 16777216, so with the strict
    // comparison a fillRate of 1 always fills and 0 never does.
    return Load{true, draw < settings_.fillRate, now_ + settings_.loadDelay};
}

// The unit is shared by this list and the caller's handle. advance() drops destroyed units from
// the list, while a handle can go on holding its own.
std::shared_ptr<AdSimulation::Unit> AdSimulation::addUnit(std::string kind, std::string adUnitId) {
    auto u = std::make_shared<Unit>();
    u->kind = std::move(kind);
    u->adUnitId = std::move(adUnitId);
    units_.push_back(u);
    return u;
}

// On false, onClose is discarded without being run, so a caller that owes its user a result must
// test overlayOpen() first. With showSeconds 3, an overlay opened at 10 closes on the first tick
// at or after 13.
bool AdSimulation::openOverlay(AdOverlay kind, std::string label, std::string adUnitId, std::function<void(ShowResult)> onClose) {
    if (overlayOpen()) return false;
    overlay_ = kind;
    overlayLabel_ = std::move(label);
    overlayUnit_ = std::move(adUnitId);
    overlayClosesAt_ = now_ + settings_.showSeconds;
    onClose_ = std::move(onClose);
    return true;
}

void AdSimulation::advance(double realSeconds) {
    // A negative or NaN step counts as 0, so the clock never runs back.
    now_ += std::max(0.0, realSeconds);
    // The queue is taken before any callback runs. A callback that calls later() adds to the
    // emptied deferred_ and waits for the next tick, so a handler that retries after each failure
    // cannot loop inside this call.
    std::vector<std::function<void()>> run = std::move(deferred_);
    deferred_.clear();

    // The video service asks again after an empty load, as the real one does.
    if (videos.initialized && videos.load.pending && !videos.load.fills && videos.load.readyAt <= now_)
        videos.load = startLoad();

    if (overlayOpen() && now_ >= overlayClosesAt_) {
        overlay_ = AdOverlay::None;
        overlayLabel_.clear();
        overlayUnit_.clear();
        // Queued behind the deferred calls instead of being called here, where destroyed units are
        // still listed. An interstitial has no callback, so its closing queues nothing.
        if (auto f = std::move(onClose_)) run.push_back([f = std::move(f), r = settings_.videoResult] { f(r); });
        // A moved-from std::function has an unspecified content, so it is emptied explicitly.
        onClose_ = nullptr;
    }
    std::erase_if(units_, [](const std::shared_ptr<Unit>& u) { return u->destroyed; });

    // Last, so that a handler that shows or loads again sees the settled state.
    for (auto& f : run) f();
}

// A banner needs a filled, finished load as well as its shown flag. Loading it again replaces the
// load, so with a loadDelay of 1 it leaves the screen for that second.
AdScreenState AdSimulation::screen() const {
    AdScreenState s;
    for (const auto& u : units_)
        if (u->kind == "banner" && !u->destroyed && u->shown && loaded(u->load))
            s.banners.push_back({u->adUnitId, u->position, u->size});
    s.overlay = overlay_;
    s.label = overlayLabel_;
    s.adUnitId = overlayUnit_;
    s.remaining = overlayOpen() ? std::max(0.0, overlayClosesAt_ - now_) : 0.0;
    return s;
}

std::vector<std::string> AdSimulation::takeCalls() {
    std::vector<std::string> out = std::move(calls_);
    calls_.clear();
    return out;
}

namespace {

// What a banner view and an interstitial share: a unit of the simulation, loaded and destroyed alike.
template <class Interface>
class UnitHandle : public Interface {
public:
    UnitHandle(std::shared_ptr<AdSimulation> sim, std::shared_ptr<AdSimulation::Unit> u) : sim_(std::move(sim)), u_(std::move(u)) {}
    // Dropping the handle removes the ad just as destroy() does, but logs no call.
    ~UnitHandle() override { u_->destroyed = true; }
    void loadAd(const AdRequest&) override {
        sim_->log(u_->kind + ".load");
        if (!u_->destroyed) u_->load = sim_->startLoad();
    }
    void destroy() override {
        sim_->log(u_->kind + ".destroy");
        u_->destroyed = true;
    }

protected:
    std::shared_ptr<AdSimulation> sim_;
    std::shared_ptr<AdSimulation::Unit> u_;
};

class SimBanner : public UnitHandle<BannerView> {
public:
    using UnitHandle::UnitHandle;
    // Only sets the flag; a banner whose load is unfinished appears by itself once screen() finds
    // it ready.
    void show() override {
        sim_->log("banner.show");
        u_->shown = true;
    }
    void hide() override {
        sim_->log("banner.hide");
        u_->shown = false;
    }
};

class SimInterstitial : public UnitHandle<InterstitialAd> {
public:
    using UnitHandle::UnitHandle;
    bool isLoaded() const override { return !u_->destroyed && sim_->loaded(u_->load); }
    void show() override {
        sim_->log("interstitial.show");
        // Refused before the load is consumed, so an ad that met an open overlay can still be
        // shown later.
        if (!isLoaded() || sim_->overlayOpen()) return;
        u_->load.pending = false;  // an interstitial is shown once
        sim_->openOverlay(AdOverlay::Interstitial, "Interstitial ad", u_->adUnitId, nullptr);
    }
};

class SimRewardedVideo : public RewardBasedVideoAd {
public:
    // A plain pointer is enough: the owning SimulatedMobileAds also holds the simulation, and
    // declares it before rewarded_, so this object is destroyed first.
    explicit SimRewardedVideo(AdSimulation* sim) : sim_(sim) {}
    void onRewarded(RewardHandler handler) override {
        sim_->log("rewarded.subscribe");
        sim_->rewarded.handlers.push_back(std::move(handler));
    }
    void loadAd(const AdRequest&, const std::string& adUnitId) override {
        sim_->log("rewarded.load");
        sim_->rewarded.adUnitId = adUnitId;
        sim_->rewarded.load = sim_->startLoad();
    }
    bool isLoaded() const override { return sim_->loaded(sim_->rewarded.load); }
    void show() override {
        sim_->log("rewarded.show");
        if (!isLoaded() || sim_->overlayOpen()) return;
        // Consumed before the result is looked at, so a show set to fail uses up the ad too and
        // needs another loadAd.
        sim_->rewarded.load.pending = false;
        if (sim_->settings().videoResult == ShowResult::Failed) return;  // nothing on screen, no reward
        AdSimulation* sim = sim_;
        const void* sender = this;
        sim_->openOverlay(AdOverlay::RewardedVideo, "Rewarded video", sim_->rewarded.adUnitId, [sim, sender](ShowResult r) {
            if (r != ShowResult::Finished) return;
            const auto handlers = sim->rewarded.handlers;  // a handler may subscribe another
            for (const auto& h : handlers) h(sender, sim->settings().reward);
        });
    }

private:
    AdSimulation* sim_;
};

}  // namespace

SimulatedMobileAds::SimulatedMobileAds(std::shared_ptr<AdSimulation> sim)
    : sim_(std::move(sim)), rewarded_(std::make_unique<SimRewardedVideo>(sim_.get())) {}
SimulatedMobileAds::~SimulatedMobileAds() = default;

std::unique_ptr<BannerView> SimulatedMobileAds::createBanner(const std::string& adUnitId, AdSize size, AdPosition pos) {
    sim_->log("banner.create");
    auto u = sim_->addUnit("banner", adUnitId);
    u->size = size;
    u->position = pos;
    return std::make_unique<SimBanner>(sim_, std::move(u));
}

std::unique_ptr<InterstitialAd> SimulatedMobileAds::createInterstitial(const std::string& adUnitId) {
    sim_->log("interstitial.create");
    return std::make_unique<SimInterstitial>(sim_, sim_->addUnit("interstitial", adUnitId));
}

RewardBasedVideoAd& SimulatedMobileAds::rewardBasedVideo() { return *rewarded_; }

// A repeated call is logged but changes nothing else: the first gameId stays and the load is not
// restarted.
void SimulatedVideoAds::initialize(const std::string& gameId, bool testMode) {
    sim_->log("video.initialize");
    auto& v = sim_->videos;
    if (v.initialized) return;
    v.initialized = true;
    v.gameId = gameId;
    v.load = sim_->startLoad();
}

bool SimulatedVideoAds::isReady() const { return sim_->videos.initialized && sim_->loaded(sim_->videos.load); }

void SimulatedVideoAds::show(std::function<void(ShowResult)> onResult) {
    sim_->log("video.show");
    // The failure is reported on a later tick, so the handler never runs before show() has
    // returned. onResult is moved away here, so this may run once per show; both uses return at
    // once.
    auto failLater = [&] {
        if (onResult) sim_->later([f = std::move(onResult)] { f(ShowResult::Failed); });
    };
    if (!isReady() || sim_->overlayOpen()) return failLater();
    // The closure is stored inside the simulation, so capturing the shared_ptr would make the
    // simulation own itself and never be freed.
    AdSimulation* sim = sim_.get();
    sim->videos.load.pending = false;
    if (sim->settings().videoResult == ShowResult::Failed) {
        // No overlay opens on this path, so the next load has to start here and not on closing.
        sim->videos.load = sim->startLoad();
        return failLater();
    }
    sim->openOverlay(AdOverlay::Video, "Video ad", sim->videos.gameId, [sim, f = std::move(onResult)](ShowResult r) {
        sim->videos.load = sim->startLoad();  // the next video starts loading when this one closes
        if (f) f(r);
    });
}

// Takes unscaled time, so a change of the game's time scale does not stretch loads or overlays.
void AdClock::afterUpdate(Engine& engine) { sim_->advance(engine.time().unscaledDeltaTime); }

// The services must share one simulation to see the same overlay and clock. Until the clock is
// added to the engine, or advance() is called directly, time stands still and a load with a delay
// never finishes.
SimulatedAdServices makeSimulatedAds(const AdSimSettings& settings) {
    SimulatedAdServices s;
    s.simulation = std::make_shared<AdSimulation>(settings);
    s.mobile = std::make_unique<SimulatedMobileAds>(s.simulation);
    s.video = std::make_unique<SimulatedVideoAds>(s.simulation);
    s.clock = std::make_unique<AdClock>(s.simulation);
    return s;
}

}  // namespace bc
