#pragma once
// The scene drawn at a fraction of the window's pixels and scaled up to fill it, so that a
// slow machine can trade sharpness for speed; the UI is drawn after, at full size.
namespace bc {

class ScaledFrame {
public:
    ScaledFrame() = default;  // needs a current OpenGL 3.3 context from begin() on
    ~ScaledFrame();
    ScaledFrame(const ScaledFrame&) = delete;
    ScaledFrame& operator=(const ScaledFrame&) = delete;

    struct Size {
        int w, h;
    };
    // Whether the scene is drawn into a frame of its own at `scale`, else into the window's.
    static bool scales(float scale) { return scale < 0.999f; }
    // The size the scene is drawn at for a window of w x h pixels at `scale`.
    static Size sizeFor(int w, int h, float scale);
    // Binds where the scene is to be drawn for a window of w x h pixels at `scale` (0.5 .. 1)
    // and returns that size: the window's framebuffer `window` itself at 1.
    Size begin(unsigned window, int w, int h, float scale);
    // Scales what was drawn up into the window's framebuffer, which is bound after.
    void end(unsigned window, int w, int h);

private:
    void release();
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
    bool scaled_ = false;
};

}  // namespace bc
