#include "engine/render/occlusion.h"

#include <algorithm>
#include <cmath>

namespace bc::render {

namespace {

constexpr float kNear = 0.05f;  // metres in front of the eye that a box's part must lie to count
// How much nearer than a box the cover must be to hide it: the two are worked out apart, and a
// box's own faces must never hide it.
constexpr float kMargin = 1e-4f;

// The unit box's faces: the axis and side each faces, and its corners in order round it
// (corner i has x, y and z at +0.5 where bits 0, 1 and 2 of i are set).
struct Face {
    int axis;
    float side;
    int corners[4];
};
constexpr Face kFaces[6] = {{0, -0.5f, {0, 2, 6, 4}}, {0, 0.5f, {1, 3, 7, 5}}, {1, -0.5f, {0, 1, 5, 4}},
                            {1, 0.5f, {2, 3, 7, 6}}, {2, -0.5f, {0, 1, 3, 2}}, {2, 0.5f, {4, 5, 7, 6}}};

glm::vec4 atNear(const glm::vec4& a, const glm::vec4& b) { return a + (b - a) * ((kNear - a.w) / (b.w - a.w)); }

float cross(const auto& o, const auto& a, const auto& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

void OcclusionBuffer::begin(const Mat4& viewProj, Vec3 eye, int width, int height) {
    viewProj_ = viewProj;
    eye_ = eye;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    cover_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0.0f);
}

OcclusionBuffer::ScreenPoint OcclusionBuffer::toScreen(const glm::vec4& clip) const {
    const float inv = 1.0f / clip.w;
    return {(clip.x * inv * 0.5f + 0.5f) * static_cast<float>(width_), (clip.y * inv * 0.5f + 0.5f) * static_cast<float>(height_), inv};
}

void OcclusionBuffer::addBox(const Mat4& model) {
    const Mat4 toClip = viewProj_ * model;
    glm::vec4 clip[8];
    bool allInFront = true;
    for (int i = 0; i < 8; ++i) {
        clip[i] = toClip * glm::vec4(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1);
        allInFront = allInFront && clip[i].w >= kNear;
    }
    const Vec3 eye = Vec3(glm::inverse(model) * glm::vec4(eye_, 1));
    if (!allInFront) {
        // Round the eye: each face it sees, cut at the near plane. Where two meet, the pixels they
        // share are left out, which errs towards drawing.
        for (const Face& f : kFaces) {
            if (f.side > 0 ? eye[f.axis] <= f.side : eye[f.axis] >= f.side) continue;
            const glm::vec4 corners[4] = {clip[f.corners[0]], clip[f.corners[1]], clip[f.corners[2]], clip[f.corners[3]]};
            addFaceClipped(corners);
        }
        return;
    }
    // Wholly in front: the outline of all eight corners, over the front faces' depth.
    ScreenPoint p[8];
    for (int i = 0; i < 8; ++i) p[i] = toScreen(clip[i]);
    DepthPlane planes[3];
    int planeCount = 0;
    for (const Face& f : kFaces) {
        if (f.side > 0 ? eye[f.axis] <= f.side : eye[f.axis] >= f.side) continue;
        const ScreenPoint quad[4] = {p[f.corners[0]], p[f.corners[1]], p[f.corners[2]], p[f.corners[3]]};
        if (planeCount < 3 && planeThrough(quad, 4, planes[planeCount])) ++planeCount;
    }
    if (planeCount == 0) return;  // the eye inside the box
    // The outline: the convex hull of the corners, anticlockwise.
    std::sort(p, p + 8, [](const ScreenPoint& a, const ScreenPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    ScreenPoint hull[16];
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        while (n >= 2 && cross(hull[n - 2], hull[n - 1], p[i]) <= 0) --n;
        hull[n++] = p[i];
    }
    for (int i = 6, lower = n + 1; i >= 0; --i) {
        while (n >= lower && cross(hull[n - 2], hull[n - 1], p[i]) <= 0) --n;
        hull[n++] = p[i];
    }
    fillConvex(hull, n - 1, planes, planeCount);
}

void OcclusionBuffer::addFaceClipped(const glm::vec4* corners) {
    glm::vec4 kept[5];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec4& a = corners[i];
        const glm::vec4& b = corners[(i + 1) % 4];
        if (a.w >= kNear) kept[n++] = a;
        if ((a.w >= kNear) != (b.w >= kNear)) kept[n++] = atNear(a, b);
    }
    if (n < 3) return;
    ScreenPoint outline[5];
    for (int i = 0; i < n; ++i) outline[i] = toScreen(kept[i]);
    DepthPlane plane;
    if (!planeThrough(outline, n, plane)) return;
    // Anticlockwise, as fillConvex takes it.
    float area = 0;
    for (int i = 0; i < n; ++i) area += cross(outline[0], outline[i], outline[(i + 1) % n]);
    if (area < 0) std::reverse(outline, outline + n);
    fillConvex(outline, n, &plane, 1);
}

bool OcclusionBuffer::planeThrough(const ScreenPoint* p, int n, DepthPlane& out) {
    // Through the first point and the two others that span the largest triangle with it.
    float best = 0;
    int bi = 0, bj = 0;
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (const float a = std::abs(cross(p[0], p[i], p[j])); a > best) best = a, bi = i, bj = j;
    if (!(best > 1e-6f)) return false;
    const ScreenPoint &a = p[0], &b = p[bi], &c = p[bj];
    const float area = cross(a, b, c);
    out.dx = ((b.inverseDepth - a.inverseDepth) * (c.y - a.y) - (c.inverseDepth - a.inverseDepth) * (b.y - a.y)) / area;
    out.dy = ((c.inverseDepth - a.inverseDepth) * (b.x - a.x) - (b.inverseDepth - a.inverseDepth) * (c.x - a.x)) / area;
    out.at0 = a.inverseDepth - out.dx * a.x - out.dy * a.y;
    return true;
}

void OcclusionBuffer::fillConvex(const ScreenPoint* outline, int n, const DepthPlane* planes, int planeCount) {
    if (n < 3) return;
    // Edge functions, positive inside, each with its least value over a pixel from its corner:
    // a pixel counts only when wholly inside.
    struct Edge {
        float gx, gy, at0;
    };
    Edge edges[16];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < n; ++i) {
        const ScreenPoint& p = outline[i];
        const ScreenPoint& q = outline[(i + 1) % n];
        Edge e{-(q.y - p.y), q.x - p.x, 0};
        e.at0 = -(e.gx * p.x + e.gy * p.y) + std::min(e.gx, 0.0f) + std::min(e.gy, 0.0f);
        edges[i] = e;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(width_ - 1, static_cast<int>(std::ceil(maxX)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)) - 1);
    for (int y = y0; y <= y1; ++y) {
        const float fy = static_cast<float>(y);
        float* row = cover_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = x0; x <= x1; ++x) {
            const float fx = static_cast<float>(x);
            bool inside = true;
            for (int i = 0; i < n && inside; ++i) inside = edges[i].at0 + edges[i].gx * fx + edges[i].gy * fy >= 0;
            if (!inside) continue;
            float far = 1e30f;
            for (int i = 0; i < planeCount; ++i) {
                const DepthPlane& d = planes[i];
                far = std::min(far, d.at0 + d.dx * fx + d.dy * fy + std::min(d.dx, 0.0f) + std::min(d.dy, 0.0f));
            }
            row[x] = std::max(row[x], std::max(far, 0.0f));
        }
    }
}

bool OcclusionBuffer::hides(Vec3 lo, Vec3 hi) const {
    if (cover_.empty()) return false;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f, nearest = 0;
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 clip = viewProj_ * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
        if (clip.w < kNear) return false;
        const ScreenPoint p = toScreen(clip);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        nearest = std::max(nearest, p.inverseDepth);
    }
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    if (maxX < 0 || maxY < 0 || minX >= w || minY >= h) return false;
    const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(width_ - 1, static_cast<int>(std::floor(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(height_ - 1, static_cast<int>(std::floor(maxY)));
    const float needed = nearest * (1 + kMargin);
    for (int y = y0; y <= y1; ++y) {
        const float* row = cover_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = x0; x <= x1; ++x)
            if (row[x] <= needed) return false;
    }
    return true;
}

}  // namespace bc::render
