// What the renderer would draw, read from the engine's state without OpenGL.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/frame_view.h"
#include "engine/render/particles.h"
#include "engine/render/ui_layout.h"
#include "platform/physics.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

// ---- the screen layout of UI elements ----

struct PlaceCase {
    // Names the screen edge, corner or middle that the offsets are measured from; it also labels
    // the failure messages, so each case has its own unless two share one, as "center" does.
    const char* anchor;
    // Distance from the anchor to the element's centre. It counts inwards from an edge; along an
    // axis the anchor leaves centred, positive means right or down.
    float x, y;
    ui::Rect expected;  // on a 1280 x 720 screen, for a 100 x 40 element
};

// The expected rectangles hold the top-left corner, so half the element's size comes off the
// centre. For "top-right" with 70, 60 the centre is at 1280 - 70 = 1210 and 60, which gives x 1210
// - 50 = 1160 and y 60 - 20 = 40. For "center" with 100, -50 it is at 740, 310, which gives 690,
// 290.
TEST(UiLayout, OffsetsPointFromTheAnchorTowardsTheMiddle) {
    const PlaceCase cases[] = {
        {"center", 0, 0, {590, 340, 100, 40}},      {"center", 100, -50, {690, 290, 100, 40}},
        {"top-left", 70, 60, {20, 40, 100, 40}},    {"top-right", 70, 60, {1160, 40, 100, 40}},
        {"bottom-left", 70, 60, {20, 640, 100, 40}}, {"bottom-right", 70, 60, {1160, 640, 100, 40}},
        {"top", 0, 20, {590, 0, 100, 40}},          {"bottom", 0, 250, {590, 450, 100, 40}},
        {"left", 50, 0, {0, 340, 100, 40}},         {"right", 50, 10, {1180, 350, 100, 40}},
    };
    for (const auto& c : cases) {
        const ui::Rect r = ui::place(c.anchor, c.x, c.y, 100, 40, 1280, 720);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.anchor;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.anchor;
        EXPECT_FLOAT_EQ(r.w, c.expected.w) << c.anchor;
        EXPECT_FLOAT_EQ(r.h, c.expected.h) << c.anchor;
    }
}

// The screen is twice the 1280 width but only 1.5 times the 720 height, so the two ratios disagree
// and the test can tell which one is used.
TEST(UiLayout, ScalesWithTheSmallerRatioAndStretchCoversTheScreen) {
    test::HeadlessEngine h;
    auto& e = h->createObject("Cover").addComponent<UIPanel>();
    e.anchor = "stretch";
    e.x = 10;
    e.y = 20;
    const ui::Rect r = ui::layout(e, 2560, 1080);  // scale min(2, 1.5) = 1.5
    EXPECT_FLOAT_EQ(r.x, 15);
    EXPECT_FLOAT_EQ(r.y, 30);
    // A stretched element treats x and y as margins on both sides: 10 * 1.5 = 15 is taken off left
    // and right, 20 * 1.5 = 30 off top and bottom. Its own width and height play no part.
    EXPECT_FLOAT_EQ(r.w, 2560 - 30);
    EXPECT_FLOAT_EQ(r.h, 1080 - 60);
    e.anchor = "bottom-right";
    e.x = 0;
    e.y = 0;
    const ui::Rect b = ui::layout(e, 2560, 1080);
    // With zero offsets the element's centre lies on the corner itself, so half of it hangs off
    // the screen.
    EXPECT_FLOAT_EQ(b.x + b.w / 2, 2560);
    // The panel's width is never set here, so this rests on a default of 100, times 1.5. Changing
    // that default breaks this line.
    EXPECT_FLOAT_EQ(b.w, 150);
}

// Layout reports a bad anchor by throwing std::invalid_argument. The message must quote both the
// object's name and the anchor, so that a mistake in a scene can be traced to its element.
TEST(UiLayout, AnUnknownAnchorNamesTheObject) {
    test::HeadlessEngine h;
    auto& e = h->createObject("Sign").addComponent<UIText>();
    e.anchor = "middle";
    try {
        ui::layout(e, 1280, 720);
        FAIL() << "no error";
    } catch (const std::invalid_argument& err) {
        EXPECT_NE(std::string(err.what()).find("'Sign'"), std::string::npos) << err.what();
        EXPECT_NE(std::string(err.what()).find("'middle'"), std::string::npos) << err.what();
    }
}

// The buttons keep their default anchor and position, and the tests click at 640, 360, the middle
// of the screen. All the elements overlap there, so only drawing order and state decide which one
// is hit.
class UiOrder : public ::testing::Test {
protected:
    UIButton& button(const char* name, GameObject* parent, int layer, float x = 0) {
        auto& b = h->createObject(name, parent).addComponent<UIButton>();
        b.layer = layer;
        b.x = x;
        b.width = 200;
        b.height = 100;
        return b;
    }
    test::HeadlessEngine h;
};

TEST_F(UiOrder, ChildrenDrawOverTheirParentsAndHiddenOnesNotAtAll) {
    auto& page = h->createObject("Page").addComponent<UIPanel>();
    page.layer = 40;
    page.color = {0, 0, 0, 0.9f};
    page.width = 800;
    page.height = 600;
    // Layer 2 is below both the page's 40 and Behind's 10, yet this button must come last: a child
    // is drawn after its parent whatever its own layer says.
    auto& accept = button("Accept", &page.gameObject(), 2);
    auto& behind = button("Behind", nullptr, 10);
    // Layer 99 would put this button on top of everything, so its absence from the order can only
    // come from its object being inactive.
    auto& gone = button("Gone", nullptr, 99);
    gone.gameObject().setActive(false);
    // The list runs from the bottom element to the top one.
    const auto order = ui::visibleElements(*h);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &behind);
    EXPECT_EQ(order[1], &page);
    EXPECT_EQ(order[2], &accept);
    // The child button takes the click; the button behind the page gets none.
    EXPECT_EQ(ui::buttonAt(*h, 640, 360, 1280, 720), &accept);
    // From here on, each step takes away the element that decided the click before, and the steps
    // build on one another: the order of these changes matters.
    accept.gameObject().setActive(false);
    EXPECT_EQ(ui::buttonAt(*h, 640, 360, 1280, 720), nullptr) << "the page covers the button behind it";
    page.color.a = 0;
    EXPECT_EQ(ui::buttonAt(*h, 640, 360, 1280, 720), &behind) << "a clear panel covers nothing";
    // A button that is not interactable gives no hit even when nothing covers it.
    behind.interactable = false;
    EXPECT_EQ(ui::buttonAt(*h, 640, 360, 1280, 720), nullptr);
}

// ---- the camera ----

TEST(CameraView, TheDeepestActiveCameraDrawsAndItsRightIsTheScreensRight) {
    test::HeadlessEngine h;
    auto& low = h->createObject("Low").addComponent<Camera>();
    low.depth = 0;
    auto& high = h->createObject("High").addComponent<Camera>();
    high.depth = 5;
    high.gameObject().transform().setPosition({0, 2, -10});
    // This camera has the greatest depth of the three but is disabled, so picking by depth alone
    // would choose it wrongly.
    auto& off = h->createObject("Off").addComponent<Camera>();
    off.depth = 9;
    off.setEnabled(false);
    const render::CameraView v = render::activeCamera(*h, 16.0f / 9.0f);
    ASSERT_EQ(v.camera, &high);
    // Divides by w, so the results are in OpenGL's normalised range: -1 to 1 across the view on
    // each axis, with x to the right and y up.
    auto toClip = [&](Vec3 p) {
        const glm::vec4 c = v.projection * v.view * glm::vec4(p, 1);
        return Vec3(c) / c.w;
    };
    const Vec3 ahead = toClip({0, 2, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);  // in front of the camera, inside the depth range
    // The world has +x right, +y up and +z ahead, which is the opposite handedness to OpenGL's
    // view space. A view matrix that missed the flip would mirror the picture and fail here.
    EXPECT_GT(toClip({3, 2, 0}).x, 0.1f) << "+x is to the right on screen";
    EXPECT_GT(toClip({0, 4, 0}).y, 0.1f) << "+y is up on screen";
    // For a point behind the camera w is negative, so the division carries z past the far end of
    // the range.
    EXPECT_GT(toClip({0, 2, -20}).z, 1) << "behind the camera is outside the view";
    // A turn about +y (a positive steer) turns the camera's view to the right.
    high.gameObject().transform().setRotation(angleAxis(30, kUp));
    const render::CameraView turned = render::activeCamera(*h, 16.0f / 9.0f);
    const glm::vec4 c = turned.projection * turned.view * glm::vec4(10, 2, 0, 1);
    // Seen from the camera at z -10, the point lies 45 degrees to the right. After the 30 degree
    // turn 15 degrees remain, hence the wide tolerance; a turn the wrong way would leave 75.
    EXPECT_NEAR(c.x / c.w, 0, 0.35f) << "a point ahead and to the right is now near the middle";
}

// ---- what is drawn ----

TEST(FrameView, MeshesTakeTheirMainColourLightsGlowAndATintOverridesBoth) {
    test::HeadlessEngine h;
    auto& body = h->createObject("Body");
    auto& mr = body.addComponent<MeshRenderer>();
    // Only the first material gives the item its colour; the green second one must not show up or
    // add an item.
    mr.materials = {Material{{0.9f, 0.1f, 0.1f, 1}, 0, ""}, Material{{0, 1, 0, 1}, 0, ""}};
    auto& lamp = h->createObject("BrakeLight");
    lamp.addComponent<MeshRenderer>();
    auto& light = lamp.addComponent<Light>();
    light.intensity = 4;
    auto& glass = h->createObject("Glass").addComponent<MeshRenderer>();
    glass.materials[0].color = {1, 1, 1, 0.3f};
    auto& hidden = h->createObject("Hidden");
    hidden.addComponent<MeshRenderer>();
    hidden.setActive(false);

    render::FrameView f = render::collectFrame(*h, 1.5f);
    // Body and lamp stand at the same place, so using indexes 0 and 1 for them relies on
    // collectFrame keeping the objects' order among equally distant meshes.
    ASSERT_EQ(f.items.size(), 3u);
    EXPECT_EQ(f.items[0].color, (Color{0.9f, 0.1f, 0.1f, 1}));
    EXPECT_FLOAT_EQ(f.items[1].emission, 0.5f) << "intensity 4 of 8";
    EXPECT_TRUE(f.items.back().translucent) << "translucent last";
    ASSERT_EQ(f.lights.size(), 1u);
    EXPECT_FLOAT_EQ(f.lights[0].intensity, 4);

    light.intensity = 0;
    f = render::collectFrame(*h, 1.5f);
    EXPECT_FLOAT_EQ(f.items[1].emission, 0) << "a dark brake light does not glow";
    EXPECT_TRUE(f.lights.empty());

    // A tint on a parent reaches the meshes below it, glow and translucency included.
    const Color burnt{0.12f, 0.1f, 0.09f, 1};
    lamp.transform().setParent(&body);
    glass.gameObject().transform().setParent(&lamp);
    // Without a tint this intensity would give full emission, 8 of 8. The tint's own emission is
    // left at its default, and the zero expected below shows that it replaces the light's glow.
    light.intensity = 8;
    auto& tint = body.addComponent<MaterialTint>();
    // The tint's alpha is 1, so it also turns the glass, with its alpha of 0.3, into an opaque
    // item.
    tint.color = burnt;
    f = render::collectFrame(*h, 1.5f);
    ASSERT_EQ(f.items.size(), 3u);
    for (const auto& item : f.items) {
        EXPECT_EQ(item.color, burnt);
        EXPECT_EQ(item.emission, 0);
        EXPECT_FALSE(item.translucent);
    }
    tint.setEnabled(false);
    f = render::collectFrame(*h, 1.5f);
    EXPECT_EQ(f.items[0].color, (Color{0.9f, 0.1f, 0.1f, 1})) << "a disabled tint leaves the materials alone";
}

// collectScene keeps the objects' creation order, unlike collectFrame, which sorts by distance.
// Opaque items come first and translucent ones follow, each group in object order, so one object
// can appear in both.
TEST(FrameView, TheSceneComesInTheObjectsOrderWithTheTranslucentMeshesAfter) {
    test::HeadlessEngine h;
    auto& wall = h->createObject("Wall");
    auto& lamp = h->createObject("Lamp");
    auto& gate = h->createObject("Gate");
    auto& glass = h->createObject("Glass");
    auto& late = h->createObject("Late");
    auto& kerb = h->createObject("Kerb");
    auto& bare = h->createObject("Bare");
    wall.addComponent<MeshRenderer>();
    lamp.addComponent<Light>();
    gate.addComponent<GateOutline>();
    glass.addComponent<MeshRenderer>().materials[0].color = {1, 1, 1, 0.3f};
    kerb.addComponent<MeshRenderer>();
    late.addComponent<BoxCollider>();
    late.addComponent<MeshRenderer>();  // added after the kerb's, drawn in the object's place
    using Drawn = std::pair<ObjectId, bool>;
    auto drawn = [&] {
        std::vector<Drawn> out;
        for (const auto& i : render::collectScene(*h, 1).items) out.emplace_back(i.object, i.translucent);
        return out;
    };
    const ObjectId g = gate.id();
    // The gate has no meshes of its own and so yields three opaque items for its frame, in its
    // place after the wall, and one translucent glow, which comes before the glass because the
    // gate is the older object.
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{wall.id(), false}, {g, false}, {g, false}, {g, false}, {late.id(), false},
                                           {kerb.id(), false}, {g, true}, {glass.id(), true}}));
    // A mesh given to an object later comes in its place too; a switched-off one not at all.
    bare.addComponent<MeshRenderer>();
    late.getComponent<MeshRenderer>()->setEnabled(false);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{wall.id(), false}, {g, false}, {g, false}, {g, false}, {kerb.id(), false},
                                           {bare.id(), false}, {g, true}, {glass.id(), true}}));
}

// The camera stays at the origin looking along +z, so z is the distance ahead. Each mesh that must
// vanish fails for one reason: behind the camera, beyond the far clip of 300, or far off to the
// side.
TEST(FrameView, LeavesOutWhatTheCameraCannotSeeAndDrawsNearToFar) {
    test::HeadlessEngine h;
    auto& cam = h->createObject("Cam").addComponent<Camera>();
    cam.farClip = 300;
    auto mesh = [&](const char* name, Vec3 at, float scale = 1) {
        auto& o = h->createObject(name);
        o.transform().setPosition(at);
        o.transform().setLocalScale(Vec3{scale});
        o.addComponent<MeshRenderer>();
        return o.id();
    };
    // The far mesh is created first, so creation order cannot pass for the expected near-to-far
    // order.
    const ObjectId far = mesh("Far", {0, 0, 60}), near = mesh("Near", {0, 0, 10});
    mesh("Behind", {0, 0, -10});
    mesh("PastTheFog", {0, 0, 900});
    mesh("Aside", {200, 0, 10});
    // The centre is outside the view, but at scale 40 the mesh spans x 10 to 50, so culling must
    // go by extent and not by centre. Its centre is about 31.6 from the camera, between the near
    // mesh's 10 and the far one's 60.
    const ObjectId big = mesh("BigAside", {30, 0, 10}, 40);  // reaches into the view
    const render::FrameView f = render::collectFrame(*h, 16.0f / 9.0f);
    std::vector<ObjectId> drawn;
    for (const auto& i : f.items) drawn.push_back(i.object);
    EXPECT_EQ(drawn, (std::vector<ObjectId>{near, big, far}));
}

TEST(FrameView, TheDirectionalLightIsTheSun) {
    test::HeadlessEngine h;
    auto& sun = h->createObject("Sun");
    // A pitch of 90 degrees turns the forward axis, +z, to point down; the sun's direction is the
    // way its light travels.
    sun.transform().setEulerAngles({90, 0, 0});
    auto& l = sun.addComponent<Light>();
    l.directional = true;
    l.intensity = 0.7f;
    const render::FrameView f = render::collectFrame(*h, 1);
    EXPECT_NEAR(f.sun.direction.y, -1, 1e-4) << "pointing straight down";
    EXPECT_FLOAT_EQ(f.sun.intensity, 0.7f);
    // The directional light is reported as the sun only, so it must not be counted again among the
    // point lights.
    EXPECT_TRUE(f.lights.empty());
}

TEST(FrameView, GatesGlowOverTheirTriggerBox) {
    test::HeadlessEngine h;
    auto& bare = h->createObject("Bare");
    const GateOutline& gate = bare.addComponent<GateOutline>();
    auto& box = bare.addComponent<BoxCollider>();
    box.center = {0, 4, 0};
    box.size = {12, 8, 10};
    auto& dressed = h->createObject("Dressed");
    dressed.addComponent<GateOutline>();
    // The mesh sits on a child and is drawn under the child's id, so only the glow is left under
    // the gate's own id.
    h->createObject("Post", &dressed).addComponent<MeshRenderer>();
    auto& tagged = h->createObject("OnlyTagged");
    tagged.setTag("Target");
    tagged.addComponent<BoxCollider>();

    const render::FrameView f = render::collectFrame(*h, 1);
    int translucent = 0, posts = 0;
    for (const auto& item : f.items) {
        if (item.object == bare.id() && item.translucent) {
            ++translucent;
            EXPECT_EQ(item.color, gate.color);
            EXPECT_NEAR(item.model[3].y, 4, 1e-4) << "centred on the trigger box";
            // The first column of the model matrix carries the x scale, so its length is the width
            // of the trigger box.
            EXPECT_NEAR(glm::length(Vec3(item.model[0])), 12, 1e-4);
        }
        if (item.object == bare.id() && !item.translucent) ++posts;
    }
    EXPECT_EQ(translucent, 1);
    EXPECT_EQ(posts, 3) << "two posts and a bar for a gate without its own";
    int dressedItems = 0;
    for (const auto& item : f.items) dressedItems += item.object == dressed.id();
    EXPECT_EQ(dressedItems, 1) << "one with posts of its own gets only the glow";
    for (const auto& item : f.items) EXPECT_NE(item.object, tagged.id()) << "a tag alone draws nothing";
}

// Four quads go into room for three, each marked by its z, which equals its index in the cases.
// The first is pushed out and the last is too faint to draw, so two remain.
TEST(FrameView, TrailsKeepTheirNewestQuadsInTheirColourScaledByStrength) {
    test::HeadlessEngine h;
    auto& o = h->createObject("Wheel");
    auto& trail = o.addComponent<TrailMesh>();
    trail.color = {0.05f, 0.05f, 0.05f, 0.8f};
    trail.reserve(3);
    auto quadAt = [](float z, float strength) {
        return TrailQuad{{{0, 0, z}, {1, 0, z}, {1, 0, z + 1}, {0, 0, z + 1}}, strength};
    };
    struct Case {
        float strength, alpha;  // < 0: left out
    };
    // Alpha is the trail's 0.8 times the strength, with the strength held to at most 1: 0.5 gives
    // 0.4, and 2 still gives 0.8. The first case's alpha is not compared, because its quad is gone
    // by then.
    const Case cases[] = {{1, 0.8f}, {0.5f, 0.4f}, {2, 0.8f}, {0.001f, -1}};
    for (std::size_t i = 0; i < std::size(cases); ++i) trail.add(quadAt(float(i), cases[i].strength));
    EXPECT_EQ(trail.size(), 3u) << "the oldest made room";
    // This counts every quad ever added, including the one that was dropped.
    EXPECT_EQ(trail.laidCount(), 4u);
    EXPECT_FLOAT_EQ(trail.at(0).corners[0].z, 1);
    o.setActive(false);  // what laid them is off the road: the marks stay
    const auto quads = render::trailQuads(*h);
    ASSERT_EQ(quads.size(), 2u);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        // Offset by one because quad 0 was pushed out: the first quad drawn is case 1.
        EXPECT_FLOAT_EQ(quads[i].corners[0].z, float(i + 1));
        EXPECT_FLOAT_EQ(quads[i].color.a, cases[i + 1].alpha);
        EXPECT_FLOAT_EQ(quads[i].color.r, 0.05f);
    }
    // Switching off the trail component hides its marks, whereas deactivating the object above did
    // not.
    trail.setEnabled(false);
    EXPECT_TRUE(render::trailQuads(*h).empty());
}

TEST(FrameView, TheOutlineHoldsTheGizmosAndTheColliders) {
    test::HeadlessEngine h;
    h->setGizmosEnabled(true);
    h->debugDraw().solidSphere({1, 2, 3}, 0.5f);
    auto& o = h->createObject("Crate");
    o.transform().setPosition({5, 0, 0});
    auto& trigger = o.addComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {2, 2, 2};
    const auto shapes = render::debugOutline(*h);
    // Gizmo shapes come before collider shapes, and the checks below index them in that order.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].kind, render::WireShape::Sphere);
    EXPECT_NEAR(shapes[0].model[3].z, 3, 1e-5);
    EXPECT_EQ(shapes[1].kind, render::WireShape::Box);
    EXPECT_NEAR(shapes[1].model[3].x, 5, 1e-5);
    EXPECT_NE(shapes[1].color, shapes[0].color);
}

// ---- particles ----

class Particles : public ::testing::Test {
protected:
    ParticleSystem& system(const char* kind, float rate) {
        auto& ps = h->createObject(kind).addComponent<ParticleSystem>();
        ps.kind = kind;
        ps.rateOverTime = rate;
        // Longer than any run in these tests, so no particle dies of age and a count equals the
        // number emitted.
        ps.startLifetime = 10;
        return ps;
    }
    void run(render::ParticleField& f, float seconds) {
        // Steps at a fixed 60 updates a second, dropping any part of a step: 0.5 seconds is 30
        // updates.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) f.update(*h, 1.0f / 60);
    }
    test::HeadlessEngine h;
};

TEST_F(Particles, RateEmissionSwitchAndColourDecide) {
    auto& dust = system("dust", 20);
    dust.startColor = {0.8f, 0.7f, 0.5f, 1};
    render::ParticleField field;
    run(field, 2);
    // 20 a second for 2 seconds makes 40. Each update earns a third of a particle, so the fraction
    // carried over may leave the count one off.
    EXPECT_NEAR(static_cast<double>(field.countFor(dust)), 40, 1);
    for (const auto* p : field.all()) EXPECT_EQ(p->color, dust.startColor);
    dust.emissionEnabled = false;
    run(field, 1);
    EXPECT_NEAR(static_cast<double>(field.countFor(dust)), 40, 1) << "no new ones, the old ones live on";
    dust.startLifetime = 0.2f;
    dust.gameObject().setActive(false);
    run(field, 0.1f);
    EXPECT_EQ(field.count(), 0u) << "a switched-off object takes its particles with it";
}

TEST_F(Particles, AnExplosionBurstsOnceAndExhaustBlowsBackwards) {
    auto& boom = system("explosion", 0);
    auto& exhaust = system("exhaust", 30);
    exhaust.gameObject().transform().setRotation(angleAxis(90, kUp));  // facing +x
    render::ParticleField field;
    run(field, 0.5f);
    // The rate is 0, so the whole burst comes from the kind alone. The same count after another
    // half second shows that it does not repeat.
    EXPECT_EQ(field.countFor(boom), static_cast<std::size_t>(render::ParticleField::kExplosionBurst));
    run(field, 0.5f);
    EXPECT_EQ(field.countFor(boom), static_cast<std::size_t>(render::ParticleField::kExplosionBurst));
    float meanX = 0;
    int n = 0;
    // The list mixes both systems, so the glow flag and a growth of 2.5 choose which particles are
    // averaged. Giving the explosion's particles the same pair would blend them into the mean.
    for (const auto* p : field.all())
        if (!p->glow || p->growth != 2.5f) continue;
        else { meanX += p->position.x; ++n; }
    // Also keeps the division below from dividing by zero; at 30 a second, about 30 exhaust
    // particles exist after one second.
    ASSERT_GT(n, 10);
    EXPECT_LT(meanX / n, -0.5f) << "exhaust leaves towards the back";
}

// Each field keeps its own particles and random state, so the three can run one after another over
// the same scene without affecting each other.
TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
    system("sparks", 50);
    render::ParticleField a(7), b(7), c(8);
    run(a, 1);
    run(b, 1);
    run(c, 1);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the first one's
    // size.
    ASSERT_EQ(a.count(), b.count());
    const auto pa = a.all(), pb = b.all(), pc = c.all();
    for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i]->position, pb[i]->position);
    EXPECT_NE(pa.front()->position, pc.front()->position) << "another seed, other particles";
}

TEST_F(Particles, AFloodIsCappedPerSystem) {
    auto& flood = system("skid", 1e6f);
    render::ParticleField field;
    // The rate asks for 500,000 particles in this time, over 16,000 in each update, so the cap
    // must hold within a single update as well as over many.
    run(field, 0.5f);
    EXPECT_EQ(field.countFor(flood), render::ParticleField::kMaxPerSystem);
}

}  // namespace
}  // namespace bc
