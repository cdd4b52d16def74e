#pragma once
namespace bc {
// Registers AdsController, InitializeAds and WatchVideo with the component registry.
void registerAdsComponents();
}  // namespace bc
