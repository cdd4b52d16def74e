#pragma once
// The services an engine runs on. The runner, the window and the tests choose them.
#include <memory>
#include <string>

#include "engine/assets/asset_dir.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace bc {

struct EngineParts {
    std::string assetDir = defaultAssetDir();
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<TouchControls> input;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<MobileAds> mobileAds;
    std::unique_ptr<VideoAds> videoAds;
};

}  // namespace bc
