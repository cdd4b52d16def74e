/*
 * Builds a ready engine from the game's entry, a front end's backends and the start options. The
 * parts are gathered first and moved into the EngineLoop, after which systems are added: the ads'
 * clock, physics and navigation, the audio clock, then the front end's own. The result owns the
 * engine but holds the scripted input only as a raw pointer.
 */
#include "frontends/startup.h"

#include <filesystem>

#include "engine/ads/ads_config.h"
#include "engine/audio/audio_clock.h"
#include "engine/core/engine_loop.h"
#include "engine/core/engine_parts.h"
#include "engine/headless/memory_settings.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/register.h"
#include "engine/settings/sqlite_settings.h"

namespace bc {

std::unique_ptr<SettingsStore> openSettings(const std::string& dataDir, bool memorySettings,
                                            std::vector<std::string>& warnings) {
    if (memorySettings) return std::make_unique<MemorySettings>();
    try {
        auto store = SqliteSettings::open(dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir));
        if (!store->warning().empty()) warnings.push_back(store->warning());
        // Only a SettingsError leads to the memory store below; other exceptions reach the caller.
        return store;
    } catch (const SettingsError& e) {
        warnings.push_back(std::string(e.what()) + "; settings are kept in memory for this run");
        return std::make_unique<MemorySettings>();
    }
}

StartedEngine startEngine(const GameEntry& game, FrontEndBackends backends, const StartOptions& options) {
    game.registerComponents();
    StartedEngine s;
    s.input = backends.scripted;
    s.level = game.startLevel;
    auto parts = std::make_unique<EngineParts>();
    const AdsConfig config = loadAdsConfig(adsConfigPath(parts->assetDir));
    installAppConfig(config);

    parts->input = std::move(backends.input);
    parts->settings = openSettings(options.dataDir, options.memorySettings, s.warnings);
    parts->services = std::move(backends.services);
    AdSimSettings adSettings = config.simulation;
    // 0 is a real override and not "unset": the headless front end passes it by default, while -1
    // keeps the configured time.
    if (backends.adSeconds >= 0) adSettings.showSeconds = backends.adSeconds;
    SimulatedAdServices ads = makeSimulatedAds(adSettings);
    s.ads = ads.simulation;
    parts->mobileAds = std::move(ads.mobile);
    parts->videoAds = std::move(ads.video);
    s.engine = std::make_unique<EngineLoop>(std::move(parts));
    s.engine->addSystem(std::move(ads.clock));
    installPhysicsAndNavigation(*s.engine);
    // Has to follow installPhysicsAndNavigation(), as the system looked up is used straight away.
    s.engine->system<NavigationSystem>()->setBuildInBackground(options.backgroundWork);
    s.engine->setLoadScenesInBackground(options.backgroundWork);
    installAudioClock(*s.engine);
    for (auto& system : backends.systems) s.engine->addSystem(std::move(system));
    return s;
}

}  // namespace bc
