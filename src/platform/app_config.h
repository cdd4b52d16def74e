#pragma once
// The app's own settings that are not game state: its advertising identifiers and the store
// links of the menu. The app loads them from assets/config/ads.json at start; defaults otherwise.
#include <string>

namespace bc {

struct AdIdentifiers {
    std::string BannerID = "ca-app-pub-3940256099942544/6300978111";
    std::string InterstitialID = "ca-app-pub-3940256099942544/1033173712";
    std::string RewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
    std::string VexaID = "1234567";
};

struct StoreLinks {
    std::string host = "play.google.com";
    std::string package = "com.example.bikechase";
    std::string developer = "Example Games";
};

// "https://HOST/store/apps/details?id=PACKAGE", the value percent-encoded.
std::string storeAppUrl(const StoreLinks& links);
// "https://HOST/store/apps/developer?id=DEVELOPER", the value percent-encoded.
std::string storeDeveloperUrl(const StoreLinks& links);

// The values in force for this process.
const AdIdentifiers& adIdentifiers();
const StoreLinks& storeLinks();

}  // namespace bc
