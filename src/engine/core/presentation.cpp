/*
 * Keeps the play state of sound sources, a ring of trail quads that overwrites the oldest once
 * full, and a button press that fires its calls only while the button is usable.
 */
#include "platform/presentation.h"

#include <algorithm>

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
        // Whole clip lengths are dropped and the remainder kept: 2.5 with a clip of 1 becomes 0.5.
        if (loop) time_ -= clipLength * static_cast<float>(static_cast<int>(time_ / clipLength));
        else stop();
    }
}

void TrailMesh::reserve(std::size_t capacity) {
    ring_.assign(std::max<std::size_t>(capacity, 1), TrailQuad{});
    head_ = count_ = 0;
}

void TrailMesh::add(const TrailQuad& q) {
    if (ring_.empty()) reserve(1);
    ring_[head_] = q;
    head_ = (head_ + 1) % ring_.size();
    if (count_ < ring_.size()) ++count_;
    ++laid_;
}

void UIButton::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.invoke(engine());
}

}  // namespace bc
