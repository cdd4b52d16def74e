#pragma once
// A colour texture with a depth buffer to draw the scene into before a full-screen pass.
namespace bc::gl {

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Sizes it (0 frees it); a no-op at the size it has.
    void resize(int width, int height);
    unsigned framebuffer() const { return fbo_; }
    void bind() const;  // for drawing and reading
    unsigned texture() const { return color_; }

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
};

}  // namespace bc::gl
