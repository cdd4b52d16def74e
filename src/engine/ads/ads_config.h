#pragma once
// assets/config/ads.json: the advertising identifiers, the store links and the simulated
// ad services' behaviour.
#include <stdexcept>
#include <string>

#include "engine/ads/simulated_ads.h"
#include "platform/app_config.h"

namespace bc {

struct AdsConfig {
    AdIdentifiers ids;
    StoreLinks store;
    AdSimSettings simulation;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's values over the defaults; the defaults alone when the file does not exist.
// Throws ConfigError naming the file and the field on anything else wrong.
AdsConfig loadAdsConfig(const std::string& path);
AdsConfig parseAdsConfig(const std::string& jsonText, const std::string& fileName);
std::string adsConfigPath(const std::string& assetDir);  // ASSETS/config/ads.json

// Makes these the identifiers and links that adIdentifiers() and storeLinks() return.
void installAppConfig(const AdsConfig& config);

std::string percentEncode(const std::string& value);

}  // namespace bc
