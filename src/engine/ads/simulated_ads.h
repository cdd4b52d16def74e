#pragma once
// Advertising services that reach no network: loads finish after a set delay and fill at a set
// rate (drawn from a seeded generator), a shown ad is a full-screen overlay that closes after a
// set time, and videos end with a set result. The engine's clock drives them (AdClock).
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "platform/ads.h"

namespace bc {

struct AdSimSettings {
    double loadDelay = 1.0;    // real seconds from a load request to its result
    double fillRate = 1.0;     // chance, 0 .. 1, that a load brings an ad
    double showSeconds = 3.0;  // real seconds an overlay stays up; 0 closes it on the next tick
    ShowResult videoResult = ShowResult::Finished;  // how every video (rewarded or not) ends
    std::uint32_t seed = 1;
    Reward reward{"coins", 1};  // what a finished rewarded video reports
};

enum class AdOverlay { None, Interstitial, Video, RewardedVideo };

// What a renderer draws over the game.
struct AdScreenState {
    struct Banner {
        std::string adUnitId;
        AdPosition position = AdPosition::Top;
        AdSize size;
    };
    std::vector<Banner> banners;  // on screen now, oldest first
    AdOverlay overlay = AdOverlay::None;
    std::string label;            // e.g. "Interstitial ad"
    std::string adUnitId;         // of the overlay's ad (the game identifier for a video)
    double remaining = 0;         // real seconds until the overlay closes
};

class AdSimulation {
public:
    explicit AdSimulation(AdSimSettings settings);

    // Moves the simulated clock on by `realSeconds`, finishing loads and closing overlays; the
    // notifications they cause (rewards, show results) run inside this call.
    void advance(double realSeconds);

    AdScreenState screen() const;
    double now() const { return now_; }
    const AdSimSettings& settings() const { return settings_; }
    // Every call the game made, in order ("banner.load", "interstitial.show", ...).
    const std::vector<std::string>& calls() const { return calls_; }
    std::vector<std::string> takeCalls();  // the calls since the last take

    // --- used by the simulated services ---
    struct Load {
        bool pending = false;  // requested and not consumed
        bool fills = false;
        double readyAt = 0;
    };
    struct Unit {  // a banner or an interstitial
        std::string kind, adUnitId;
        AdSize size;
        AdPosition position = AdPosition::Top;
        bool shown = true;  // banners appear when loaded unless hidden
        bool destroyed = false;
        Load load;
    };
    void log(std::string call) { calls_.push_back(std::move(call)); }
    Load startLoad();
    bool loaded(const Load& l) const { return l.pending && l.fills && l.readyAt <= now_; }
    std::shared_ptr<Unit> addUnit(std::string kind, std::string adUnitId);
    // Opens an overlay unless one is up; `onClose` runs when it closes, with the set result.
    bool openOverlay(AdOverlay kind, std::string label, std::string adUnitId, std::function<void(ShowResult)> onClose);
    void later(std::function<void()> f) { deferred_.push_back(std::move(f)); }  // on the next tick
    bool overlayOpen() const { return overlay_ != AdOverlay::None; }

    // The process-wide rewarded-video service and the video-ads service keep their state here.
    struct Rewarded {
        Load load;
        std::string adUnitId;
        std::vector<RewardBasedVideoAd::RewardHandler> handlers;
    } rewarded;
    struct Videos {
        bool initialized = false;
        std::string gameId;
        Load load;
    } videos;

private:
    AdSimSettings settings_;
    std::mt19937 rng_;
    double now_ = 0;
    std::vector<std::shared_ptr<Unit>> units_;
    AdOverlay overlay_ = AdOverlay::None;
    std::string overlayLabel_, overlayUnit_;
    double overlayClosesAt_ = 0;
    std::function<void(ShowResult)> onClose_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::string> calls_;
};

// The mobile ads service over a simulation.
class SimulatedMobileAds : public MobileAds {
public:
    explicit SimulatedMobileAds(std::shared_ptr<AdSimulation> sim);
    ~SimulatedMobileAds() override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition pos) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    RewardBasedVideoAd& rewardBasedVideo() override;

private:
    std::shared_ptr<AdSimulation> sim_;
    std::unique_ptr<RewardBasedVideoAd> rewarded_;
};

// The video-ads service over a simulation. Once initialised it keeps one video loading or ready.
class SimulatedVideoAds : public VideoAds {
public:
    explicit SimulatedVideoAds(std::shared_ptr<AdSimulation> sim) : sim_(std::move(sim)) {}
    bool isInitialized() const override { return sim_->videos.initialized; }
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady() const override;
    void show() override { show(nullptr); }
    void show(std::function<void(ShowResult)> onResult) override;

private:
    std::shared_ptr<AdSimulation> sim_;
};

// Ticks the simulation once a frame, after the frame calls, by the frame's real time.
class AdClock : public EngineSystem {
public:
    explicit AdClock(std::shared_ptr<AdSimulation> sim) : sim_(std::move(sim)) {}
    void afterUpdate(Engine& engine) override;
    AdSimulation& simulation() { return *sim_; }

private:
    std::shared_ptr<AdSimulation> sim_;
};

struct SimulatedAdServices {
    std::shared_ptr<AdSimulation> simulation;
    std::unique_ptr<MobileAds> mobile;
    std::unique_ptr<VideoAds> video;
    std::unique_ptr<AdClock> clock;  // add to the engine with addSystem
};
SimulatedAdServices makeSimulatedAds(const AdSimSettings& settings);

const char* showResultName(ShowResult r);  // "finished", "skipped", "failed"

}  // namespace bc
