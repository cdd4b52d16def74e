#pragma once
// The sun's shadow map: a depth texture seen from the sun over a square round the camera's
// focus, so that the shadows near the rider stay sharp wherever the ride goes.
#include "platform/geometry.h"

namespace bc::gl {

// The sun's view-projection over a square of half side `reach` centred a little ahead of the
// camera, its depth range deep enough for the tallest building; snapped to whole texels so
// that shadow edges do not crawl as the camera moves.
Mat4 fitSunView(Vec3 cameraPos, Vec3 cameraForward, Vec3 sunDir, float reach, int size);

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes the map `size` texels square (0 frees it).
    void resize(int size);
    int size() const { return size_; }
    // Binds the map's framebuffer and clears it, ready to draw depth.
    void begin();
    unsigned texture() const { return texture_; }

private:
    unsigned fbo_ = 0, texture_ = 0;
    int size_ = 0;
};

}  // namespace bc::gl
