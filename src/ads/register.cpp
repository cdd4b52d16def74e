/*
 * Puts the ad component types into the shared component registry, each under its own class name.
 */
#include "ads/register.h"

#include "ads/AdsController.h"
#include "ads/InitializeAds.h"
#include "ads/WatchVideo.h"

namespace bc {

void registerAdsComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<AdsController>("AdsController");
    r.add<InitializeAds>("InitializeAds");
    r.add<WatchVideo>("WatchVideo");
}

}  // namespace bc
