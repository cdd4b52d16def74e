// The frames the game draws into the presenter's targets are the ones the window shows, whole,
// read back from the X server's picture of the window on a private Xvfb display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/window_presenter.h"
#include "window/gl_test_display.h"

namespace bc {
namespace {

using Rgb = std::array<int, 3>;

class PresentedFrames : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed; run scripts/install-deps";
        ASSERT_TRUE(test::startGlDisplay(display));
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("presenter test", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        presenter = std::make_unique<WindowPresenter>(window, context);
    }
    void TearDown() override {
        presenter.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // One frame: the left half `left`, the right half `right`.
    void drawFrame(int w, int h, Rgb left, Rgb right) {
        const unsigned target = presenter->begin(w, h);
        EXPECT_EQ(target, presenter->target());
        glEnable(GL_SCISSOR_TEST);
        for (auto [x, c] : {std::pair{0, left}, std::pair{w / 2, right}}) {
            glScissor(x, 0, w - w / 2, h);
            glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        presenter->show();
    }
    // The window's pixel at (x, y), as the X server has it.
    Rgb shownAt(int x, int y) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {-1, -1, -1};
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long pixel = XGetPixel(image, 0, 0);
        auto channel = [pixel](unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) mask >>= 1, ++shift;
            return static_cast<int>((pixel >> shift) & mask);
        };
        const Rgb rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
        XDestroyImage(image);
        return rgb;
    }

    static constexpr int kW = 160, kH = 120;
    test::XvfbDisplay display;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<WindowPresenter> presenter;
};

TEST_F(PresentedFrames, EachFrameReachesTheWindowWhole) {
    ASSERT_TRUE(presenter->threaded()) << "no second OpenGL context on the software renderer";
    const std::vector<std::pair<Rgb, Rgb>> frames{
        {{200, 30, 30}, {30, 200, 30}}, {{30, 30, 200}, {220, 220, 20}}, {{20, 200, 200}, {200, 20, 200}}, {{90, 90, 90}, {250, 250, 250}}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        drawFrame(kW, kH, frames[i].first, frames[i].second);
        presenter->finish();
        EXPECT_EQ(shownAt(5, kH / 2), frames[i].first) << "frame " << i;
        EXPECT_EQ(shownAt(kW - 5, kH / 2), frames[i].second) << "frame " << i;
    }
}

TEST_F(PresentedFrames, AFrameOfANewSizeIsShownAtThatSize) {
    // The window grows; the frames drawn at its old size and then its new one are both shown whole.
    drawFrame(kW, kH, {200, 30, 30}, {30, 200, 30});
    SDL_SetWindowSize(window, 2 * kW, kH);
    drawFrame(2 * kW, kH, {30, 30, 200}, {220, 220, 20});
    presenter->finish();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    ASSERT_EQ(w, 2 * kW);
    EXPECT_EQ(shownAt(5, kH / 2), (Rgb{30, 30, 200}));
    EXPECT_EQ(shownAt(2 * kW - 5, kH / 2), (Rgb{220, 220, 20}));
}

}  // namespace
}  // namespace bc
