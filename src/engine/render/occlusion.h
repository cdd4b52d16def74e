#pragma once
// A coarse depth picture of the solid boxes nearest the camera, drawn on the CPU before a frame
// is drawn, to leave out the parts of the city wholly behind them: from a street, most of the
// city in view lies behind the buildings that line it. It errs only towards drawing: a pixel
// counts as covered only where a box covers all of it, and at the box's farthest depth there.
#include <vector>

#include "platform/geometry.h"

namespace bc::render {

class OcclusionBuffer {
public:
    // Starts a picture of this view from `eye`, `width` x `height` pixels, with nothing in it.
    void begin(const Mat4& viewProj, Vec3 eye, int width, int height);
    // Adds the unit box (-0.5 to 0.5 on each axis) that `model` places in the world.
    void addBox(const Mat4& model);
    // Whether the world box lo..hi lies wholly behind what was added, wherever it is on screen.
    // A box reaching behind the camera, or off the picture, is never hidden.
    bool hides(Vec3 lo, Vec3 hi) const;

private:
    struct ScreenPoint {
        float x, y, inverseDepth;
    };
    // Inverse depth over the screen, of a plane seen in perspective.
    struct DepthPlane {
        float at0 = 0, dx = 0, dy = 0;
    };
    static bool planeThrough(const ScreenPoint* p, int n, DepthPlane& out);
    // Fills the pixels wholly inside a convex outline, each at the farthest depth over it of the
    // farthest of `planes`: of a convex solid's front faces, the eye sees at each point the one
    // whose plane lies farthest there.
    void fillConvex(const ScreenPoint* outline, int n, const DepthPlane* planes, int planeCount);
    void addFaceClipped(const glm::vec4* corners);
    ScreenPoint toScreen(const glm::vec4& clip) const;

    Mat4 viewProj_{1.0f};
    Vec3 eye_{0};
    int width_ = 0, height_ = 0;
    // Per pixel, 1 / the depth of the farthest point of the nearest box covering it; 0 for none.
    std::vector<float> cover_;
};

}  // namespace bc::render
