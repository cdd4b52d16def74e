// What the minimap, the on-screen pointer and a beacon show, read from the engine's state
// without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/frame_view.h"
#include "engine/render/minimap.h"
#include "platform/physics.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

constexpr float kPi = 3.14159265f;

GameObject& block(Engine& e, const char* name, GameObject* parent, Vec3 at, Vec3 size, Color c) {
    GameObject& o = e.createObject(name, parent);
    o.transform().setPosition(at);
    o.transform().setLocalScale(size);
    o.addComponent<BoxCollider>();
    o.addComponent<MeshRenderer>().materials[0].color = c;
    return o;
}

TEST(MapAreas, SolidCollidersBelowTheWorldInTheirMapOrMeshColourLowestFirst) {
    test::HeadlessEngine h;
    GameObject& world = h->createObject("World");
    block(*h, "Tower", &world, {10, 15, 20}, {8, 30, 6}, {0.8f, 0.2f, 0.2f, 1});
    block(*h, "Ground", &world, {0, -0.5f, 0}, {200, 1, 200}, {0.3f, 0.3f, 0.3f, 1});
    // A trigger, a collider with no mesh and a block outside the world are left out.
    block(*h, "Gate", &world, {0, 2, 0}, {4, 4, 4}, {0, 1, 0, 1}).getComponent<BoxCollider>()->setTrigger(true);
    h->createObject("Invisible", &world).addComponent<BoxCollider>();
    block(*h, "Elsewhere", nullptr, {50, 1, 50}, {2, 2, 2}, {0, 0, 1, 1});
    // A water volume drawn by a surface below it takes the surface's colour; a turned one its turn.
    GameObject& pond = h->createObject("Pond", &world);
    pond.transform().setPosition({-30, 0, 0});
    pond.transform().setRotation(angleAxis(90, kUp));
    pond.addComponent<BoxCollider>().size = {20, 1, 10};
    h->createObject("Surface", &pond).addComponent<MeshRenderer>().materials[0].color = {0.1f, 0.3f, 0.9f, 1};
    // A map colour stands in for the mesh's, and shows a collider that has no mesh; a disabled
    // one does not.
    block(*h, "Pavement", &world, {0, 0.05f, 60}, {10, 0.1f, 10}, {0.6f, 0.6f, 0.6f, 1}).addComponent<MapColor>().color = {0.2f, 0.4f, 0.6f, 1};
    GameObject& marked = h->createObject("Marked", &world);
    marked.transform().setPosition({0, 1, 80});
    marked.addComponent<BoxCollider>();
    marked.addComponent<MapColor>().color = {0.7f, 0.1f, 0.7f, 1};
    block(*h, "Faded", &world, {0, 2, 100}, {2, 2, 2}, {0.5f, 0.9f, 0.1f, 1}).addComponent<MapColor>().setEnabled(false);

    const auto areas = render::mapAreas(world);
    ASSERT_EQ(areas.size(), 6u);
    EXPECT_FLOAT_EQ(areas[0].color.r, 0.3f) << "the ground first, so that the rest lie on it";
    EXPECT_FLOAT_EQ(areas[1].color.b, 0.6f) << "the pavement in its map colour";
    EXPECT_FLOAT_EQ(areas[2].color.b, 0.9f);
    EXPECT_FLOAT_EQ(areas[3].color.r, 0.7f) << "a collider with a map colour and no mesh";
    EXPECT_FLOAT_EQ(areas[4].color.g, 0.9f) << "a disabled map colour leaves the mesh's";
    EXPECT_FLOAT_EQ(areas[5].color.r, 0.8f);
    EXPECT_NEAR(areas[5].top, 30, 1e-3);
    auto extent = [](const render::MapArea& a) {
        glm::vec2 lo = a.corners[0], hi = a.corners[0];
        for (const auto& c : a.corners) { lo = glm::min(lo, c); hi = glm::max(hi, c); }
        return std::pair{lo, hi};
    };
    const auto [tlo, thi] = extent(areas[5]);
    EXPECT_NEAR(tlo.x, 6, 1e-3);
    EXPECT_NEAR(thi.x, 14, 1e-3);
    EXPECT_NEAR(tlo.y, 17, 1e-3);
    EXPECT_NEAR(thi.y, 23, 1e-3);
    const auto [plo, phi] = extent(areas[2]);
    EXPECT_NEAR(phi.x - plo.x, 10, 1e-3) << "turned a quarter, the pond runs along z";
    EXPECT_NEAR(phi.y - plo.y, 20, 1e-3);
}

class MapMarks : public ::testing::Test {
protected:
    void SetUp() override {
        map = &h->createObject("Map").addComponent<UIMinimap>();
        bike = &h->createObject("Bike");
        map->follow = bike;
        map->range = 100;
        bikeMark = &bike->addComponent<MapMarker>();
        bikeMark->shape = "arrow";
        bikeMark->rotates = true;
        bikeMark->layer = 2;
    }
    // A 200 x 200 pixel map at (0, 0): 1 pixel a metre round the bike.
    std::vector<render::MapMark> marks() {
        return render::mapMarks(*h, render::mapFrame(*h, *map, {0, 0, 200, 200}), 1.0f);
    }
    const render::MapMark* markOf(const GameObject& o) {
        shown = marks();
        for (const auto& m : shown)
            if (&m.marker->gameObject() == &o) return &m;
        return nullptr;
    }
    MapMarker& marker(GameObject& o, bool pinned) {
        auto& m = o.addComponent<MapMarker>();
        m.pinned = pinned;
        return m;
    }

    test::HeadlessEngine h;
    UIMinimap* map = nullptr;
    GameObject* bike = nullptr;
    MapMarker* bikeMark = nullptr;
    std::vector<render::MapMark> shown;
};

TEST_F(MapMarks, TheFollowedObjectStaysInTheMiddleAndOthersKeepTheirPlaceNorthUp) {
    GameObject& car = h->createObject("Car");
    marker(car, false);
    for (Vec3 at : {Vec3{0, 0, 0}, Vec3{35, 2, -60}, Vec3{-80, 0, 10}}) {
        bike->transform().setPosition(at);
        car.transform().setPosition(at + Vec3{30, 0, 40});  // east and north of the bike
        const auto* b = markOf(*bike);
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->at.x, 100, 1e-3);
        EXPECT_NEAR(b->at.y, 100, 1e-3);
        const auto* c = markOf(car);
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->at.x, 130, 1e-3) << "east is right";
        EXPECT_NEAR(c->at.y, 60, 1e-3) << "north is up";
    }
    EXPECT_EQ(&shown.back().marker->gameObject(), bike) << "the higher layer is drawn last";
}

TEST_F(MapMarks, ARotatingMarkTurnsWithItsObjectAndAPlainOneDoesNot) {
    GameObject& car = h->createObject("Car");
    marker(car, false);
    for (float yaw : {0.0f, 90.0f, -135.0f, 180.0f}) {
        bike->transform().setRotation(angleAxis(yaw, kUp));
        car.transform().setRotation(angleAxis(yaw, kUp));
        const float heading = markOf(*bike)->heading * 180 / kPi;
        EXPECT_NEAR(std::remainder(heading - yaw, 360.0f), 0, 1e-3) << yaw;
        EXPECT_EQ(markOf(car)->heading, 0) << yaw;
    }
}

// Turned with the view, the map puts what the camera looks at above the bike, whichever way that is.
TEST_F(MapMarks, AMapThatTurnsWithTheViewPutsTheCamerasWayUp) {
    map->turnsWithView = true;
    GameObject& cam = h->createObject("Camera");
    cam.addComponent<Camera>();
    GameObject& car = h->createObject("Car");
    marker(car, false);
    struct Case { float cameraYaw; Vec3 car; glm::vec2 at; };
    const Case cases[] = {
        {0, {0, 0, 40}, {100, 60}},      // north, looking north: up
        {90, {40, 0, 0}, {100, 60}},     // east, looking east: up
        {90, {0, 0, 40}, {60, 100}},     // north, looking east: to the left
        {-90, {0, 0, 40}, {140, 100}},   // north, looking west: to the right
        {180, {30, 0, 0}, {70, 100}},    // east, looking south: to the left
    };
    for (const Case& c : cases) {
        cam.transform().setRotation(angleAxis(c.cameraYaw, kUp) * angleAxis(20, kRight));  // tilted down: only its heading counts
        bike->transform().setRotation(angleAxis(c.cameraYaw, kUp));
        car.transform().setPosition(c.car);
        const auto* m = markOf(car);
        ASSERT_TRUE(m) << c.cameraYaw;
        EXPECT_NEAR(m->at.x, c.at.x, 1e-3) << c.cameraYaw;
        EXPECT_NEAR(m->at.y, c.at.y, 1e-3) << c.cameraYaw;
        EXPECT_NEAR(std::remainder(markOf(*bike)->heading, 2 * kPi), 0, 1e-4) << "the bike looking the camera's way points up";
    }
}

TEST_F(MapMarks, OffTheMapOnlyPinnedMarksShowHeldAtTheEdgeInTheirDirection) {
    GameObject& far = h->createObject("FarGate");
    marker(far, true).size = 10;
    GameObject& car = h->createObject("FarCar");
    marker(car, false);
    far.transform().setPosition({300, 0, 300});  // north-east, far off the map
    car.transform().setPosition({0, 0, -500});
    EXPECT_EQ(markOf(car), nullptr);
    const auto* f = markOf(far);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->atEdge);
    EXPECT_NEAR(f->at.x, 195, 1e-3) << "inside the edge by half its size";
    EXPECT_NEAR(f->at.y, 5, 1e-3);
    far.transform().setPosition({20, 0, 0});
    ASSERT_TRUE(markOf(far));
    EXPECT_FALSE(markOf(far)->atEdge);
    EXPECT_NEAR(markOf(far)->at.x, 120, 1e-3);
}

TEST_F(MapMarks, DisabledOrInactiveMarksAreHidden) {
    GameObject& gate = h->createObject("Gate");
    MapMarker& m = marker(gate, true);
    m.setEnabled(false);
    EXPECT_EQ(markOf(gate), nullptr);
    m.setEnabled(true);
    EXPECT_NE(markOf(gate), nullptr);
    gate.setActive(false);
    EXPECT_EQ(markOf(gate), nullptr);
}

// A route is drawn in pixels through its points, cut where it leaves the map: each stretch on the
// map is a run of its own, and a route off the map or with one point draws nothing.
TEST_F(MapMarks, ARouteIsDrawnThroughItsPointsCutToTheMap) {
    using Run = std::vector<glm::vec2>;
    struct Case { const char* what; std::vector<Vec3> points; std::vector<Run> runs; };
    const Case cases[] = {
        {"on the map", {{0, 0, 0}, {20, 5, 0}, {20, 0, 30}}, {{{100, 100}, {120, 100}, {120, 70}}}},
        {"out east and back", {{0, 0, 0}, {150, 0, 0}, {0, 0, 50}}, {{{100, 100}, {200, 100}}, {{200, 100 - 50.0f / 3}, {100, 50}}}},
        {"starts off the map", {{-100, 0, -300}, {-100, 0, 0}, {0, 0, 0}}, {{{0, 200}, {0, 100}, {100, 100}}}},
        {"across a corner off the map", {{-150, 0, 0}, {0, 0, 150}}, {{{0, 50}, {50, 0}}}},
        {"wholly off the map", {{300, 0, 0}, {300, 0, 50}}, {}},
        {"one point", {{10, 0, 10}}, {}},
        {"none", {}, {}},
    };
    MapRoute& route = bike->addComponent<MapRoute>();
    route.width = 4;
    render::MapRouteLines lines;
    for (const Case& c : cases) {
        route.points = c.points;
        render::mapRouteLines(*h, render::mapFrame(*h, *map, {0, 0, 200, 200}), 1.5f, lines);
        ASSERT_EQ(lines.shown, (std::vector<const MapRoute*>{&route})) << c.what;
        ASSERT_EQ(lines.runs.size(), c.runs.size()) << c.what;
        for (std::size_t r = 0; r < c.runs.size(); ++r) {
            const render::MapRouteRun& run = lines.runs[r];
            EXPECT_EQ(run.route, &route);
            EXPECT_FLOAT_EQ(run.width, 6) << "widths scale with the screen";
            ASSERT_EQ(run.count, c.runs[r].size()) << c.what << ", run " << r;
            for (std::size_t i = 0; i < run.count; ++i) {
                EXPECT_NEAR(lines.points[run.first + i].x, c.runs[r][i].x, 1e-3) << c.what << ", run " << r << ", point " << i;
                EXPECT_NEAR(lines.points[run.first + i].y, c.runs[r][i].y, 1e-3) << c.what << ", run " << r << ", point " << i;
            }
        }
    }
    route.setEnabled(false);
    render::mapRouteLines(*h, render::mapFrame(*h, *map, {0, 0, 200, 200}), 1, lines);
    EXPECT_TRUE(lines.shown.empty() && lines.runs.empty()) << "a disabled route is hidden";
    route.setEnabled(true);
    bike->setActive(false);
    render::mapRouteLines(*h, render::mapFrame(*h, *map, {0, 0, 200, 200}), 1, lines);
    EXPECT_TRUE(lines.shown.empty() && lines.runs.empty()) << "so is one on an inactive object";
}

// The pointer's turn: the direction's heading less the camera's, whatever the direction's tilt.
TEST(PointerAngle, UpWhereTheCameraLooksTurnedByTheDifferenceOfHeadings) {
    test::HeadlessEngine h;
    GameObject& cam = h->createObject("Camera");
    cam.addComponent<Camera>();
    GameObject& arrow = h->createObject("Arrow");
    auto& p = h->createObject("Pointer").addComponent<UIPointer>();
    EXPECT_FALSE(render::pointerAngle(*h, p)) << "no direction, no arrow";
    p.direction = &arrow;
    struct Case { float cameraYaw; Vec3 towards; float expected; };
    const Case cases[] = {
        {0, {0, 0, 1}, 0},          // straight ahead
        {0, {0, -0.8f, 0.3f}, 0},   // ahead and steeply down: still straight up, never a blob
        {0, {1, 0, 0}, 90},         // to the right
        {0, {-1, 0, 0}, -90},
        {0, {0, 0, -1}, 180},       // behind
        {90, {1, 0, 0}, 0},         // the camera looks east, so does the arrow
        {90, {0, 0, 1}, -90},       // north is to its left
        {-170, {-0.17f, 0, -1}, 0}, // across the seam of the turn
    };
    for (const Case& c : cases) {
        cam.transform().setRotation(angleAxis(c.cameraYaw, kUp));
        arrow.transform().setRotation(lookRotation(c.towards));
        const auto a = render::pointerAngle(*h, p);
        ASSERT_TRUE(a);
        EXPECT_NEAR(*a, c.expected, 0.6f) << "camera " << c.cameraYaw << ", towards " << c.towards.x << " " << c.towards.z;
        EXPECT_GT(*a, -180);
        EXPECT_LE(*a, 180);
    }
    arrow.setActive(false);
    EXPECT_FALSE(render::pointerAngle(*h, p));
}

TEST(BeaconView, AnEnabledBeaconIsAnUprightTranslucentColumnOverItsObject) {
    test::HeadlessEngine h;
    GameObject& cam = h->createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 20, -150});
    GameObject& gate = h->createObject("Gate");
    gate.transform().setPosition({5, 0, 40});
    gate.transform().setRotation(angleAxis(90, kUp) * angleAxis(30, kRight));  // the column ignores the gate's turn
    auto& beacon = gate.addComponent<Beacon>();
    beacon.height = 100;
    beacon.radius = 2;
    auto columns = [&] {
        std::vector<render::DrawItem> out;
        for (const auto& item : render::collectFrame(*h, 16.0f / 9.0f).items)
            if (item.object == gate.id()) out.push_back(item);
        return out;
    };
    const auto items = columns();
    ASSERT_EQ(items.size(), 1u);
    const render::DrawItem& c = items[0];
    EXPECT_TRUE(c.translucent);
    EXPECT_EQ(c.mesh, "cylinder");
    // The cylinder's axis (its x) stands along world y, from the ground to the top.
    const Vec3 axis = Vec3(c.model * glm::vec4(1, 0, 0, 0));
    EXPECT_NEAR(axis.x, 0, 1e-4);
    EXPECT_NEAR(std::fabs(axis.y), 100, 1e-3);
    EXPECT_NEAR(axis.z, 0, 1e-4);
    EXPECT_NEAR(glm::length(Vec3(c.model * glm::vec4(0, 1, 0, 0))), 4, 1e-4) << "twice the radius across";
    const Vec3 mid = Vec3(c.model[3]);
    EXPECT_NEAR(mid.x, 5, 1e-4);
    EXPECT_NEAR(mid.y, 50, 1e-4);
    EXPECT_NEAR(mid.z, 40, 1e-4);

    // Far into the haze it is drawn nearer, smaller, on the same lines of sight: its foot and its
    // top stay where they were on the screen.
    gate.transform().setPosition({60, 0, 900});
    const auto farItems = columns();
    ASSERT_EQ(farItems.size(), 1u);
    const Mat4& fm = farItems[0].model;
    const Vec3 eye = cam.transform().position();
    const Vec3 foot = Vec3(fm * glm::vec4(-0.5f, 0, 0, 1)), top = Vec3(fm * glm::vec4(0.5f, 0, 0, 1));
    const Vec3 trueFoot{60, 0, 900}, trueTop{60, 100, 900};
    EXPECT_LT(glm::distance(foot, eye), 300) << "drawn where the haze leaves it clear";
    for (auto [drawn, real] : {std::pair{foot, trueFoot}, std::pair{top, trueTop}})
        EXPECT_GT(glm::dot(glm::normalize(drawn - eye), glm::normalize(real - eye)), 0.99999f);
    beacon.setEnabled(false);
    EXPECT_TRUE(columns().empty());
}

}  // namespace
}  // namespace bc
