// Frames from the real renderer, drawn offscreen in an OpenGL context on a private Xvfb display
// and read back: the sun's shadow, the haze, the flashing light bar, at every quality.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/render/frame_view.h"
#include "frontends/window/gl/offscreen_target.h"
#include "frontends/window/gl/render_preset.h"
#include "frontends/window/gl_renderer.h"
#include "frontends/window/screenshot.h"
#include "support/headless_engine.h"
#include "window/gl_test_display.h"

namespace bc {
namespace {

constexpr int kW = 320, kH = 180;
const Vec3 kSunTravel = glm::normalize(Vec3{0.5f, -1.0f, -0.6f});  // from behind the camera, to its right

struct Rgb {
    float r = 0, g = 0, b = 0;
    float luma() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
};

float maxDiff(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

class RenderedFrame : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed; run scripts/install-deps";
        ASSERT_TRUE(test::startGlDisplay(display));
        window = SDL_CreateWindow("render test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        renderer = std::make_unique<GlRenderer>();
        target = std::make_unique<gl::OffscreenTarget>();
        target->resize(kW, kH);
        buildScene();
    }
    void TearDown() override {
        target.reset();
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    GameObject& box(const char* name, Vec3 at, Vec3 size, Color c, bool shadows = true) {
        GameObject& o = h->createObject(name);
        o.transform().setPosition(at);
        o.transform().setLocalScale(size);
        auto& mr = o.addComponent<MeshRenderer>();
        mr.materials = {Material{c, 0, ""}};
        mr.castShadows = shadows;
        return o;
    }
    // A camera over a long grey ground, the sun behind it, a bike-sized box ahead.
    void buildScene() {
        auto& cam = h->createObject("Camera");
        cam.addComponent<Camera>();
        cam.transform().setPosition({0, 3, -10});
        cam.transform().setRotation(lookRotation(Vec3{0, -0.12f, 1}));
        auto& sun = h->createObject("Sun").addComponent<Light>();
        sun.directional = true;
        sun.gameObject().transform().setRotation(lookRotation(kSunTravel));
        box("Ground", {0, -0.5f, 900}, {400, 1, 2000}, {0.3f, 0.3f, 0.3f, 1}, false);
        box("Bike", {0, 1, 0}, {0.8f, 2, 2}, {0.2f, 0.2f, 0.25f, 1});
    }
    // Draws `frames` frames; the last one's pixels.
    void draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            target->bind();
            renderer->draw(*h, kW, kH, false);
        }
        target->bind();
        pixels = readFrame(kW, kH);
        if (const char* dir = std::getenv("BC_SCREENSHOT_DIR"))
            writeScreenshot(std::string(dir) + "/render-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png", kW, kH);
    }
    // Where a world point lands, in pixels from the top left.
    glm::vec2 pixelOf(Vec3 p) {
        const render::CameraView v = render::activeCamera(*h, float(kW) / kH);
        const glm::vec4 c = v.projection * v.view * glm::vec4(p, 1);
        return {(c.x / c.w * 0.5f + 0.5f) * kW, (0.5f - c.y / c.w * 0.5f) * kH};
    }
    // The mean colour of the 3x3 pixels round a point, 0..1.
    Rgb at(glm::vec2 px) {
        Rgb sum;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = std::clamp(int(px.x) + dx, 0, kW - 1), y = std::clamp(int(px.y) + dy, 0, kH - 1);
                const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kW + x) * 3];
                sum.r += p[0] / 255.0f / 9, sum.g += p[1] / 255.0f / 9, sum.b += p[2] / 255.0f / 9;
            }
        return sum;
    }

    test::XvfbDisplay display;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    test::HeadlessEngine h;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<gl::OffscreenTarget> target;
    std::vector<unsigned char> pixels;
};

constexpr Quality kQualities[] = {Quality::Low, Quality::Medium, Quality::High};

TEST_F(RenderedFrame, TheGroundInTheBikesShadowIsDarkerThanBesideItInSun) {
    // The shadow of the box's top centre on the ground, and a point as far to its side in sun.
    const Vec3 top{0, 2, 0};
    const Vec3 shade = top + kSunTravel * (top.y / -kSunTravel.y);
    const Vec3 sunny = shade + Vec3{-4, 0, 0};
    for (Quality q : kQualities) {
        renderer->setQuality(q);
        draw(4);  // the box settles into the static batches on the way
        const Rgb dark = at(pixelOf(shade)), lit = at(pixelOf(sunny));
        EXPECT_LT(dark.luma(), 0.75f * lit.luma()) << qualityName(q) << ": shadow " << dark.luma() << ", sun " << lit.luma();
        EXPECT_GT(lit.luma(), 0.2f) << qualityName(q);
    }
}

TEST_F(RenderedFrame, AMovingCastersShadowGoesWithItWhileTheStillCitysStays) {
    // The still city's shadows are laid once and kept while the view stays; the bike, riding off
    // to the side a little each frame, is drawn over them every frame. Its shadow must follow it,
    // leave nothing where it was, and give back the still post's shadow that it passed over.
    auto shadowOf = [](Vec3 top) { return top + kSunTravel * (top.y / -kSunTravel.y); };
    box("Post", {-1.6f, 1, 0}, {0.8f, 2, 2}, {0.2f, 0.2f, 0.25f, 1});
    GameObject& bike = *h->findByName("Bike");
    for (Quality q : kQualities) {
        renderer->setQuality(q);
        bike.transform().setPosition({0, 1, 0});
        draw(4);
        for (int i = 1; i <= 8; ++i) {
            bike.transform().setPosition({0.75f * i, 1, 0});
            draw(1);
        }
        const Rgb lit = at(pixelOf({3.5f, 0, -1.2f}));
        const Rgb bikeShade = at(pixelOf(shadowOf({6, 2, 0}))), left = at(pixelOf(shadowOf({0, 2, 0})));
        const Rgb postShade = at(pixelOf(shadowOf({-1.6f, 2, 0})));
        EXPECT_GT(lit.luma(), 0.2f) << qualityName(q);
        EXPECT_LT(bikeShade.luma(), 0.75f * lit.luma()) << qualityName(q) << ": the bike's shadow where it is now";
        EXPECT_GT(left.luma(), 0.9f * lit.luma()) << qualityName(q) << ": no shadow left where the bike was";
        EXPECT_LT(postShade.luma(), 0.75f * lit.luma()) << qualityName(q) << ": the still post's shadow after the bike passed";
    }
}

TEST_F(RenderedFrame, AFrameSentBeforeTheNextOnesShadowsAreDrawnShowsItsOwn) {
    // The window sends a frame, then reads the next frame's scene and draws its shadow map while
    // the first is still being drawn, and only then puts the first together. The bike leaves the
    // still city's batches and moves in between: the first frame must still show it, and its
    // shadow, where they were when it was sent.
    auto shadowOf = [](Vec3 top) { return top + kSunTravel * (top.y / -kSunTravel.y); };
    GameObject& bike = *h->findByName("Bike");
    for (Quality q : kQualities) {
        renderer->setQuality(q);
        bike.transform().setPosition({0, 1, 0});
        draw(4);
        target->bind();
        renderer->send(*h, kW, kH, false);
        bike.transform().setPosition({4, 1, 0});
        renderer->prepare(*h, kW, kH);
        renderer->castShadows(*h, kW, kH);
        target->bind();
        renderer->finish();
        pixels = readFrame(kW, kH);
        const Rgb lit = at(pixelOf({-3, 0, -1.2f}));
        EXPECT_LT(at(pixelOf(shadowOf({0, 2, 0}))).luma(), 0.75f * lit.luma()) << qualityName(q) << ": the sent frame's shadow";
        EXPECT_GT(at(pixelOf(shadowOf({4, 2, 0}))).luma(), 0.9f * lit.luma()) << qualityName(q) << ": the next frame's shadow";
        EXPECT_GT(maxDiff(at(pixelOf({0, 1, 0})), lit), 0.1f) << qualityName(q) << ": the bike where it was sent";
        draw(1);
        EXPECT_LT(at(pixelOf(shadowOf({4, 2, 0}))).luma(), 0.75f * lit.luma()) << qualityName(q) << ": the next frame, drawn";
    }
}

TEST_F(RenderedFrame, AMirroredBoxShowsTheFacesItsTwinShows) {
    // Faces turned away from the camera are not drawn. A box scaled by -1 turns its winding
    // over: it must still show its sunlit top, where a wrong winding would show the inside of
    // its far side, turned from the sun.
    const Color grey{0.6f, 0.6f, 0.6f, 1};
    box("Twin", {-1.8f, 0.75f, -6.5f}, {1.2f, 1.5f, 1}, grey);
    box("Mirrored", {1.8f, 0.75f, -6.5f}, {-1.2f, 1.5f, 1}, grey);
    const glm::vec2 twin = pixelOf({-1.8f, 1.5f, -6.5f}), mirrored = pixelOf({1.8f, 1.5f, -6.5f});
    for (Quality q : kQualities) {
        renderer->setQuality(q);
        // The first quality's first frame draws the boxes one by one; later ones, in the still
        // city's batches (they stay there across the change of quality).
        for (int frames : {1, 4}) {
            draw(frames);
            EXPECT_GT(at(twin).luma(), 0.3f) << qualityName(q) << ": the twin's top is in sun";
            EXPECT_LT(maxDiff(at(twin), at(mirrored)), 0.03f) << qualityName(q) << " after " << frames << " frames";
        }
    }
}

TEST_F(RenderedFrame, FarGroundFadesIntoTheHazeOfTheHorizon) {
    for (Quality q : kQualities) {
        renderer->setQuality(q);
        draw(2);
        // The ground 700 m out, beyond the draw distance's haze, against the sky just above it.
        const glm::vec2 far = pixelOf({0, 0, 700}), horizon = pixelOf({0, 0, 1e5f});
        const Rgb ground = at(far), sky = at({horizon.x, horizon.y - 4}), near = at(pixelOf({3, 0, -4}));
        EXPECT_LT(maxDiff(ground, sky), 0.08f) << qualityName(q);
        EXPECT_GT(maxDiff(near, sky), 0.15f) << qualityName(q) << ": the near ground is not lost in the haze";
    }
}

TEST_F(RenderedFrame, ALightBarThatTogglesItsTintFlashesRedThenBlue) {
    GameObject& bar = box("LightBar", {-1.5f, 1.5f, -4}, {1.2f, 0.3f, 0.3f}, {0.9f, 0.9f, 0.9f, 1});
    auto& tint = bar.addComponent<MaterialTint>();
    const Color red{1, 0.05f, 0.05f, 1}, blue{0.05f, 0.15f, 1, 1};
    const glm::vec2 px = pixelOf({-1.5f, 1.5f, -4});
    for (Quality q : kQualities) {
        renderer->setQuality(q);
        for (int flash = 0; flash < 4; ++flash) {
            const bool isRed = flash % 2 == 0;
            tint.color = isRed ? red : blue;
            tint.emission = 1;
            // Long enough on one colour for the bar to be batched as unmoving, then changed.
            draw(6);
            const Rgb c = at(px);
            if (isRed) EXPECT_GT(c.r, c.b + 0.3f) << qualityName(q) << " flash " << flash;
            else EXPECT_GT(c.b, c.r + 0.3f) << qualityName(q) << " flash " << flash;
        }
    }
}

TEST_F(RenderedFrame, EachPointLightThatReachesTheGroundBrightensItsOwnPatch) {
    // At dusk, one light a patch of ground, each too short to reach the next: as many lit patches
    // as lights, however many reach the ground's one draw. Each patch is looked at a metre on the
    // camera's side of its light, clear of the light's halo.
    h->findByName("Sun")->getComponent<Light>()->intensity = 0.2f;
    for (int count : {1, 3, 6}) {
        std::vector<Light*> lights;
        std::vector<Vec3> patches;
        for (int i = 0; i < count; ++i) {
            const Vec3 under{-6.0f + 2.4f * i, 0, 4};
            auto& l = h->createObject("Lamp").addComponent<Light>();
            l.gameObject().transform().setPosition(under + Vec3{0, 0.6f, 0});
            l.intensity = 6;
            l.range = 2.5f;
            l.color = {1, 0.9f, 0.7f, 1};
            lights.push_back(&l);
            patches.push_back(under + Vec3{0, 0, -1});
        }
        for (Quality q : kQualities) {
            renderer->setQuality(q);
            for (Light* l : lights) l->setEnabled(false);
            draw(4);
            std::vector<Rgb> dark;
            for (Vec3 p : patches) dark.push_back(at(pixelOf(p)));
            for (Light* l : lights) l->setEnabled(true);
            draw(2);
            for (int i = 0; i < count; ++i)
                EXPECT_GT(at(pixelOf(patches[i])).luma(), dark[i].luma() + 0.03f)
                    << qualityName(q) << ": light " << i + 1 << " of " << count;
        }
        for (Light* l : lights) l->setEnabled(false);  // out of the next count's way
    }
}

}  // namespace
}  // namespace bc
