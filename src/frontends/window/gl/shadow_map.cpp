#include "frontends/window/gl/shadow_map.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "frontends/window/gl/gl_api.h"

namespace bc::gl {

namespace {
constexpr float kDepth = 300;  // metres from the sun's eye to the far side of its box
}

Mat4 fitSunView(Vec3 cameraPos, Vec3 cameraForward, Vec3 sunDir, float reach, int size) {
    Vec3 ahead{cameraForward.x, 0, cameraForward.z};
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3{0, 0, 1};
    const Vec3 focus = cameraPos + ahead * (reach * 0.45f);
    const Vec3 dir = glm::normalize(sunDir);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 look = glm::lookAt(Vec3{0}, dir, up);
    // Snap the focus to the texel grid in the sun's frame.
    glm::vec4 f = look * glm::vec4(focus, 1);
    const float texel = 2 * reach / static_cast<float>(std::max(size, 1));
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    const Mat4 proj = glm::ortho(f.x - reach, f.x + reach, f.y - reach, f.y + reach, -f.z - kDepth * 0.5f, -f.z + kDepth * 0.5f);
    return proj * look;
}

ShadowMap::~ShadowMap() { resize(0); }

void ShadowMap::resize(int size) {
    if (size == size_) return;
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = size;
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

void ShadowMap::begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace bc::gl
