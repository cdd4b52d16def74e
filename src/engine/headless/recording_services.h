#pragma once
// Platform services that open nothing: they record what was asked, for headless runs and tests.
#include <string>
#include <vector>

#include "platform/services.h"

namespace bc {

class RecordingServices : public PlatformServices {
public:
    bool openUrl(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
    void keepScreenAwake() override { awake_ = true; }
    bool screenKeptAwake() const override { return awake_; }
    std::vector<std::string> opened;

private:
    bool awake_ = false;
};

}  // namespace bc
