/*
 * Keeps an off-screen framebuffer of the scaled size, which begin() binds for the scene and end()
 * stretches into the window's. begin() decides each time whether scaling applies and leaves the
 * answer in scaled_ for end(), which therefore belongs after it in the same frame. The buffers are
 * kept between frames and rebuilt when the scaled size changes.
 */
#include "frontends/window/scaled_frame.h"

// Must come before the GL headers: it makes glext.h declare the functions used here.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

namespace bc {

ScaledFrame::~ScaledFrame() { release(); }

void ScaledFrame::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    w_ = h_ = 0;
}

ScaledFrame::Size ScaledFrame::sizeFor(int w, int h, float scale) {
    if (!scales(scale)) return {w, h};
    // Rounded to the nearest pixel, 1365 at 0.5 giving 683, and at least 1, as a framebuffer with
    // an empty attachment is incomplete.
    return {std::max(1, static_cast<int>(std::lround(w * scale))), std::max(1, static_cast<int>(std::lround(h * scale)))};
}

ScaledFrame::Size ScaledFrame::begin(unsigned window, int w, int h, float scale) {
    scaled_ = scales(scale);
    if (!scaled_) {
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        return {w, h};
    }
    const auto [sw, sh] = sizeFor(w, h, scale);
    if (sw != w_ || sh != h_) {
        release();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, sw, sh);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        w_ = sw;
        h_ = sh;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drawn at full size instead.
            release();
            scaled_ = false;
            glBindFramebuffer(GL_FRAMEBUFFER, window);
            return {w, h};
        }
    }
    // The viewport is left to the caller, to be set from the returned size.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return {w_, h_};
}

void ScaledFrame::end(unsigned window, int w, int h) {
    if (scaled_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
        glBlitFramebuffer(0, 0, w_, h_, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Drawing may have gone on elsewhere since the scene (the next frame's shadows).
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    glViewport(0, 0, w, h);
}

}  // namespace bc
