#pragma once
// The ad controller's own settings-store key; game/shared_state.h lists it with the others.

namespace bc::storeKeys {
// Non-zero switches the non-rewarded ads off; the ad controller creates it with 0.
inline constexpr const char* isAdsPlay = "isAdsPlay";
}  // namespace bc::storeKeys
