#pragma once
// The platform services on a desktop: web addresses through the system's opener, and a
// keep-awake request that the window carries out.
#include <functional>
#include <string>

#include "engine/services/url_opener.h"
#include "platform/services.h"

namespace bc {

class DesktopServices : public PlatformServices {
public:
    explicit DesktopServices(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

    bool openUrl(std::string_view url) override { return opener_.open(url); }
    void keepScreenAwake() override;
    bool screenKeptAwake() const override { return awake_; }

    // The window sets this (to stop the screen saver); it runs at once if the request came first.
    void setKeepAwakeHook(std::function<void()> hook);
    UrlOpener& opener() { return opener_; }

private:
    UrlOpener opener_;
    bool awake_ = false;
    std::function<void()> keepAwakeHook_;
};

}  // namespace bc
