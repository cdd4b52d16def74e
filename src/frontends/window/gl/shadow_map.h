#pragma once
// The sun's shadow map: a depth texture seen from the sun over a square round the camera's
// focus, so that the shadows near the rider stay sharp wherever the ride goes. The still city
// is laid whole only when the map's square moves on by a step; each frame lays it again only
// under last frame's moving casters, then draws them where they are now. All of it is one
// drawing into one target: the software renderer holds two drawings in hand, and a third while
// the frame before is still drawn would hold the drawing thread until that is done.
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
    // A square of the map, in texels: [x0, x1) x [y0, y1).
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };

    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes the map `size` texels square (0 frees it), and forgets what it holds.
    void resize(int size);
    int size() const { return size_; }

    // Binds the map for a frame's view, and tells where the still city must be laid again
    // before the moving casters are drawn: all of it when the map has moved on a step or the
    // city's batches changed, else only where the moving casters were drawn last frame.
    std::vector<Rect> begin(const SunView& view, unsigned long generation);
    // Confines the drawing to one of those squares, its depth cleared; unclip ends that.
    void clip(const Rect& r);
    void unclip();
    // The square a world box covers in the map (empty when outside it).
    Rect rectOf(Vec3 lo, Vec3 hi) const;
    // A moving caster about to be drawn: a sphere in the world, whose square in the map is laid
    // again next frame.
    void covers(Vec3 centre, float radius);
    unsigned texture() const { return texture_; }

private:
    glm::vec2 texelAt(Vec3 p) const;  // a world point's place in the map, in texels
    Rect clamped(float x0, float y0, float x1, float y1) const;

    unsigned fbo_ = 0, texture_ = 0;
    int size_ = 0;
    bool laid_ = false;  // the still city is in the map for view_'s step and generation_
    SunView view_;
    unsigned long generation_ = 0;
    std::vector<Rect> drawn_;  // the moving casters' squares this frame
};

}  // namespace bc::gl
