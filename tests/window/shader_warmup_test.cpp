// Building the scene's programs ahead: every draw of the warm-up is valid OpenGL at each quality
// and scene scale, and the threads that run it build what is asked, start over when asked for
// another quality and stop when the window closes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/program_warmup.h"
#include "frontends/window/shader_warmup.h"
#include "window/gl_test_display.h"

namespace bc {
namespace {

class WarmupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed; run scripts/install-deps";
        ASSERT_TRUE(test::startGlDisplay(display));
        window = SDL_CreateWindow("warm-up test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    test::XvfbDisplay display;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

TEST_F(WarmupTest, EveryDrawIsValidAtEachQualityAndScale) {
    // Low has neither surface detail nor edge smoothing; high has both (medium, detail alone,
    // differs from it only in the shaders' text).
    for (Quality q : {Quality::Low, Quality::High})
        for (bool scaled : {false, true}) {
            SCOPED_TRACE(std::string(qualityName(q)) + (scaled ? ", scaled" : ", full size"));
            while (glGetError() != GL_NO_ERROR) {}
            ProgramWarmup warmup(gl::presetFor(q), scaled);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "setting up";
            ASSERT_GT(warmup.steps(), 0u);
            for (std::size_t i = 0; i < warmup.steps(); ++i) {
                warmup.draw(i);
                ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "draw " << i << " of " << warmup.steps();
            }
        }
}

TEST_F(WarmupTest, BuildsWhatIsAskedAndStopsWithTheWindow) {
    {
        ShaderWarmup shaders(window, context, 2);
        shaders.finish();  // nothing asked yet
        shaders.want(Quality::Low, true);
        shaders.finish();
        // Asked again, it is already built; another quality is built anew.
        shaders.want(Quality::Low, true);
        shaders.finish();
        shaders.want(Quality::High, false);
        shaders.finish();
    }
    {
        // Closed in the middle of a build: it stops after the draw under way.
        ShaderWarmup shaders(window, context, 2);
        shaders.want(Quality::High, true);
        shaders.want(Quality::Medium, false);
    }
    // The window's context is still the current one, and works.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace bc
