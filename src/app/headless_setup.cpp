/*
 * Assembles an engine that needs no player: scripted input, a settings store, recorded service
 * requests and simulated ads go into the parts, the loop is built from those, and its systems are
 * added last. Trouble with the settings store becomes a warning and a store in memory.
 */
#include "app/headless_setup.h"

#include "app/register_all.h"
#include "engine/ads/ads_config.h"
#include "engine/ads/simulated_ads.h"
#include "engine/audio/audio_clock.h"
#include "engine/core/engine_loop.h"
#include "engine/core/engine_parts.h"
#include "engine/headless/memory_settings.h"
#include "engine/headless/recording_services.h"
#include "engine/physics/register.h"
#include "engine/settings/sqlite_settings.h"

namespace bc {

std::unique_ptr<SettingsStore> openSettings(const std::string& dataDir, bool memorySettings,
                                            std::vector<std::string>& warnings) {
    if (memorySettings) return std::make_unique<MemorySettings>();
    // Only a SettingsError leads to the memory store; another kind of exception leaves the
    // function.
    try {
        auto store = SqliteSettings::open(dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir));
        if (!store->warning().empty()) warnings.push_back(store->warning());
        return store;
    } catch (const SettingsError& e) {
        warnings.push_back(std::string(e.what()) + "; settings are kept in memory for this run");
        return std::make_unique<MemorySettings>();
    }
}

HeadlessSetup makeHeadlessEngine(const std::string& dataDir, bool memorySettings) {
    registerAllComponents();
    HeadlessSetup s;
    auto parts = std::make_unique<EngineParts>();
    const AdsConfig config = loadAdsConfig(adsConfigPath(parts->assetDir));
    installAppConfig(config);

    auto input = std::make_unique<ScriptedInput>();
    // Taken before the move, which leaves the local pointer null. The parts own the input from
    // then on, so callers must not delete it.
    s.input = input.get();
    parts->input = std::move(input);
    parts->settings = openSettings(dataDir, memorySettings, s.warnings);
    // Headless, nothing is opened: the request is only recorded.
    parts->services = std::make_unique<RecordingServices>();
    AdSimSettings adSettings = config.simulation;
    adSettings.showSeconds = 0;  // nobody watches a headless ad
    // The services and their clock are made together but part ways: the services must be in the
    // parts before the loop is built, the clock can only be added once the loop exists.
    SimulatedAdServices ads = makeSimulatedAds(adSettings);
    parts->mobileAds = std::move(ads.mobile);
    parts->videoAds = std::move(ads.video);
    s.engine = std::make_unique<EngineLoop>(std::move(parts));
    s.engine->addSystem(std::move(ads.clock));
    installPhysicsAndNavigation(*s.engine);
    installAudioClock(*s.engine);
    return s;
}

}  // namespace bc
