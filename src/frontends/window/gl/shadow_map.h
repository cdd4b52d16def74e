#pragma once
// The sun's shadow map: a depth texture seen from the sun over a square round the camera's
// focus, so that the shadows near the rider stay sharp wherever the ride goes. The still city's
// depth is kept in a second texture, laid again only when the map's square moves on by a step;
// each frame starts from it and adds the moving casters, whose shadows stay current.
#include <vector>

#include "platform/geometry.h"

namespace bc::gl {

// Where the sun's map lies for a frame.
struct SunView {
    Mat4 viewProj{1.0f};         // world to the map's clip space
    int texels = 0;              // along a side of the map
    float texel = 0;             // metres a texel spans
    // The square of half side `reach` round the camera's own focus, in the map's texture
    // coordinates: its centre, and the factor that takes a distance from it to 1 at its edge.
    // Shadows fade out towards this square's edge, which moves with the camera, not in steps.
    glm::vec2 fadeCentre{0.5f};
    float fadeScale = 2;
};

// The sun's view over a square of half side `reach` (at `size` texels to its side) round a
// focus a little ahead of the camera, its depth range deep enough for the tallest building.
// The map's square is centred on the focus snapped to a grid of about reach / 8, whole texels,
// and reaches a step further, so that it covers the focus's square wherever the focus lies
// within its step: it stays the same while the camera rides within a step, and shadow edges do
// not crawl as it moves.
SunView fitSunView(Vec3 cameraPos, Vec3 cameraForward, Vec3 sunDir, float reach, int size);

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes the map `size` texels square (0 frees it), and forgets the still city's depth.
    void resize(int size);
    int size() const { return size_; }

    // Whether the still city must be laid again for this frame's view and this generation of
    // the city's batches; if so, binds the still city's depth, cleared, to draw it into.
    bool beginStill(const SunView& view, unsigned long generation);
    // Binds the map for the moving casters, starting from the still city's depth: all of it
    // after beginStill laid it, else only where the moving casters were drawn last frame.
    void beginMoving(bool stillLaid);
    // A moving caster about to be drawn: a sphere in the world, whose square in the map is
    // restored from the still city's depth next frame.
    void covers(Vec3 centre, float radius);
    unsigned texture() const { return texture_; }

private:
    struct Rect {
        int x0, y0, x1, y1;
    };
    void copyStill(const std::vector<Rect>& rects);

    unsigned fbo_ = 0, texture_ = 0;            // the map the scene reads
    unsigned stillFbo_ = 0, stillTexture_ = 0;  // the still city's depth alone
    unsigned copyProgram_ = 0, emptyVao_ = 0;
    int size_ = 0;
    bool stillValid_ = false;
    SunView view_;  // this frame's
    Mat4 stillView_{1.0f};
    unsigned long stillGeneration_ = 0;
    std::vector<Rect> drawn_;  // the moving casters' squares, restored at the next frame's start
};

}  // namespace bc::gl
