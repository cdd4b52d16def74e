#include "frontends/window/gl/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <string>

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/program.h"
#include "frontends/window/gl/shaders.h"

namespace bc::gl {

namespace {
constexpr float kDepth = 300;       // metres from the sun's eye to the far side of its box
constexpr float kStepShare = 0.125f;  // of the reach: how far the focus goes before the city is laid again
constexpr int kFilterTexels = 2;    // room at the edge for the filtered lookups' taps
constexpr std::size_t kMostRects = 16;  // moving casters' squares kept apart; past it the whole map is restored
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

ShadowMap::~ShadowMap() {
    resize(0);
    if (copyProgram_) glDeleteProgram(copyProgram_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

namespace {

void depthTexture(unsigned& texture, unsigned& fbo, int size, bool compare) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    setLinearClamp();
    if (compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) throw std::runtime_error("the shadow map's framebuffer is incomplete at " + std::to_string(size) + " texels");
}

}  // namespace

void ShadowMap::resize(int size) {
    if (size == size_) return;
    for (unsigned* fbo : {&fbo_, &stillFbo_})
        if (*fbo) glDeleteFramebuffers(1, fbo);
    for (unsigned* tex : {&texture_, &stillTexture_})
        if (*tex) glDeleteTextures(1, tex);
    fbo_ = texture_ = stillFbo_ = stillTexture_ = 0;
    size_ = size;
    stillValid_ = false;
    drawn_.clear();
    if (size <= 0) return;
    depthTexture(texture_, fbo_, size, true);
    depthTexture(stillTexture_, stillFbo_, size, false);
    if (!copyProgram_) {
        copyProgram_ = makeProgram("shadow copy", skyVertex(), depthCopyFragment());
        glGenVertexArrays(1, &emptyVao_);
    }
}

bool ShadowMap::beginStill(const SunView& view, unsigned long generation) {
    view_ = view;
    if (stillValid_ && stillView_ == view.viewProj && stillGeneration_ == generation) return false;
    stillValid_ = true;
    stillView_ = view.viewProj;
    stillGeneration_ = generation;
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}

void ShadowMap::beginMoving(bool stillLaid) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    if (stillLaid) drawn_.assign(1, Rect{0, 0, size_, size_});
    copyStill(drawn_);
    drawn_.clear();
}

void ShadowMap::copyStill(const std::vector<Rect>& rects) {
    if (rects.empty()) return;
    glUseProgram(copyProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stillTexture_);
    glBindVertexArray(emptyVao_);
    glDepthFunc(GL_ALWAYS);
    glEnable(GL_SCISSOR_TEST);
    for (const Rect& r : rects) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LESS);
}

void ShadowMap::covers(Vec3 centre, float radius) {
    const glm::vec4 c = view_.viewProj * glm::vec4(centre, 1);
    const float perMetre = 1.0f / view_.texel, x = (c.x * 0.5f + 0.5f) * size_, y = (c.y * 0.5f + 0.5f) * size_;
    const float r = radius * perMetre + 2;
    Rect n{std::max(0, static_cast<int>(std::floor(x - r))), std::max(0, static_cast<int>(std::floor(y - r))),
           std::min(size_, static_cast<int>(std::ceil(x + r))), std::min(size_, static_cast<int>(std::ceil(y + r)))};
    if (n.x0 >= n.x1 || n.y0 >= n.y1) return;
    // Overlapping squares become one (the bike's parts, a car's): fewer, larger copies.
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
