#include "frontends/window/gl/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <string>

#include "frontends/window/gl/gl_api.h"

namespace bc::gl {

namespace {
constexpr float kDepth = 300;       // metres from the sun's eye to the far side of its box
constexpr float kStepShare = 0.125f;  // of the reach: how far the focus goes before the city is laid again
constexpr int kFilterTexels = 2;    // room at the edge for the filtered lookups' taps
constexpr std::size_t kMostRects = 16;  // moving casters' squares kept apart; past it the whole map is laid
}  // namespace

SunView fitSunView(Vec3 cameraPos, Vec3 cameraForward, Vec3 sunDir, float reach, int size) {
    Vec3 ahead{cameraForward.x, 0, cameraForward.z};
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3{0, 0, 1};
    const Vec3 focus = cameraPos + ahead * (reach * 0.45f);
    const Vec3 dir = glm::normalize(sunDir);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 look = glm::lookAt(Vec3{0}, dir, up);
    const glm::vec4 f = look * glm::vec4(focus, 1);
    SunView v;
    v.texel = 2 * reach / static_cast<float>(std::max(size, 1));
    // An even count of texels, so that the middle of a step is a texel's edge too.
    const int stepTexels = 2 * std::max(1, static_cast<int>(std::lround(reach * kStepShare / v.texel / 2)));
    const float step = stepTexels * v.texel;
    v.texels = std::max(size, 1) + stepTexels + 2 * kFilterTexels;
    const float half = 0.5f * v.texels * v.texel;
    // The middle of the focus's step, in the sun's frame: within half a step of the focus.
    const Vec3 mid{(std::floor(f.x / step) + 0.5f) * step, (std::floor(f.y / step) + 0.5f) * step,
                   (std::floor(f.z / step) + 0.5f) * step};
    const float deep = 0.5f * kDepth + step;
    const Mat4 proj = glm::ortho(mid.x - half, mid.x + half, mid.y - half, mid.y + half, -mid.z - deep, -mid.z + deep);
    v.viewProj = proj * look;
    v.fadeCentre = {(f.x - mid.x + half) / (2 * half), (f.y - mid.y + half) / (2 * half)};
    v.fadeScale = 2 * half / std::max(reach, 1e-3f);
    return v;
}

ShadowMap::~ShadowMap() { resize(0); }

void ShadowMap::resize(int size) {
    if (size == size_) return;
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = size;
    laid_ = false;
    drawn_.clear();
    if (size <= 0) return;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    setLinearClamp();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) throw std::runtime_error("the shadow map's framebuffer is incomplete at " + std::to_string(size) + " texels");
}

std::vector<ShadowMap::Rect> ShadowMap::begin(const SunView& view, unsigned long generation) {
    const bool whole = !laid_ || view.viewProj != view_.viewProj || generation != generation_;
    laid_ = true;
    view_ = view;
    generation_ = generation;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    std::vector<Rect> again = whole ? std::vector<Rect>{Rect{0, 0, size_, size_}} : std::move(drawn_);
    drawn_.clear();
    return again;
}

void ShadowMap::clip(const Rect& r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::unclip() { glDisable(GL_SCISSOR_TEST); }

ShadowMap::Rect ShadowMap::clamped(float x0, float y0, float x1, float y1) const {
    return {std::max(0, static_cast<int>(std::floor(x0))), std::max(0, static_cast<int>(std::floor(y0))),
            std::min(size_, static_cast<int>(std::ceil(x1))), std::min(size_, static_cast<int>(std::ceil(y1)))};
}

glm::vec2 ShadowMap::texelAt(Vec3 p) const {
    const glm::vec4 c = view_.viewProj * glm::vec4(p, 1);
    return (glm::vec2(c) * 0.5f + 0.5f) * static_cast<float>(size_);
}

ShadowMap::Rect ShadowMap::rectOf(Vec3 lo, Vec3 hi) const {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec2 t = texelAt({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        x0 = std::min(x0, t.x), y0 = std::min(y0, t.y), x1 = std::max(x1, t.x), y1 = std::max(y1, t.y);
    }
    // A texel's margin: the slope offset and the filtering reach that far.
    return clamped(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

void ShadowMap::covers(Vec3 centre, float radius) {
    const glm::vec2 t = texelAt(centre);
    const float r = radius / view_.texel + 2;
    Rect n = clamped(t.x - r, t.y - r, t.x + r, t.y + r);
    if (n.empty()) return;
    // Overlapping squares become one (the bike's parts, a car's): fewer, larger squares to lay.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = drawn_.begin(); it != drawn_.end(); ++it) {
            if (it->x0 > n.x1 || n.x0 > it->x1 || it->y0 > n.y1 || n.y0 > it->y1) continue;
            n = {std::min(n.x0, it->x0), std::min(n.y0, it->y0), std::max(n.x1, it->x1), std::max(n.y1, it->y1)};
            drawn_.erase(it);
            merged = true;
            break;
        }
    }
    drawn_.push_back(n);
    if (drawn_.size() > kMostRects) drawn_.assign(1, Rect{0, 0, size_, size_});
}

}  // namespace bc::gl
