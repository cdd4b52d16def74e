/*
 * Owns a framebuffer with an RGBA texture for colour and a 24-bit depth renderbuffer. A change of
 * size deletes all three and makes them anew, so a texture name taken earlier must be fetched
 * again after resize().
 */
#include "frontends/window/gl/offscreen_target.h"

#include <stdexcept>
#include <string>

#include "frontends/window/gl/gl_api.h"

namespace bc::gl {

OffscreenTarget::~OffscreenTarget() { resize(0, 0); }

void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void OffscreenTarget::resize(int width, int height) {
    // A target never given a size is already 0 by 0, so its destructor stops here without calling
    // OpenGL.
    if (width == w_ && height == h_) return;
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // Cleared before the early return: bind() on an empty target then binds 0, the default
    // framebuffer.
    fbo_ = color_ = depth_ = 0;
    w_ = width;
    h_ = height;
    if (width <= 0 || height <= 0) return;
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setLinearClamp();
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok)
        throw std::runtime_error("the offscreen framebuffer is incomplete at " + std::to_string(width) + "x" +
                                 std::to_string(height));
}

}  // namespace bc::gl
