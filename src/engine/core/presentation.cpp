#include "platform/presentation.h"

#include "platform/engine.h"

namespace bc {

void AudioSource::play() {
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

void AudioSource::stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::advance(float dt, float clipLength) {
    if (!playing_) return;
    time_ += dt * pitch;
    if (clipLength <= 0) return;
    if (time_ >= clipLength) {
        if (loop) time_ -= clipLength * static_cast<float>(static_cast<int>(time_ / clipLength));
        else stop();
    }
}

void UIButton::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.invoke(engine());
}

}  // namespace bc
