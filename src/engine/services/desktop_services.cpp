/*
 * Remembers a keep-awake request, so that it reaches the hook whichever of the two comes first.
 */
#include "engine/services/desktop_services.h"

namespace bc {

void DesktopServices::keepScreenAwake() {
    awake_ = true;
    if (keepAwakeHook_) keepAwakeHook_();
}

void DesktopServices::setKeepAwakeHook(std::function<void()> hook) {
    keepAwakeHook_ = std::move(hook);
    if (awake_ && keepAwakeHook_) keepAwakeHook_();
}

}  // namespace bc
