#pragma once
// Platform services that open nothing: they record what was asked, for headless runs and tests.
#include <string>
#include <vector>

#include "engine/services/web_url.h"
#include "platform/services.h"

namespace bc {

class RecordingServices : public PlatformServices {
public:
    // Refuses what the desktop opener refuses, so a headless run shows a refused link too.
    bool openUrl(std::string_view url) override {
        if (!isWebUrl(url)) {
            refused.emplace_back(url);
            return false;
        }
        opened.emplace_back(url);
        return true;
    }
    void keepScreenAwake() override { awake_ = true; }
    bool screenKeptAwake() const override { return awake_; }
    std::vector<std::string> opened;
    std::vector<std::string> refused;

private:
    bool awake_ = false;
};

}  // namespace bc
