// Finding the way on the shipped map from the play screen alone: the minimap's marks follow
// the bike, the police and the next checkpoint, the way there is drawn along the streets, and
// the readout says where the ride stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/minimap.h"
#include "missions/MissionHud.h"
#include "platform/navigation.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

TEST(Wayfinding, TheMapAndTheReadoutLeadThroughATwoCheckpointLevel) {
    World w;
    w.startLevel(5);  // checkpoints 1, then 5
    w.withAutopilot();
    MovePlayer& mp = w.mission();
    MissionHud* hud = w.bikeObject().getComponent<MissionHud>();
    ASSERT_TRUE(hud);
    const UIMinimap* map = w.object("Minimap").getComponent<UIMinimap>();
    ASSERT_TRUE(map);
    const UIPointer* pointer = w.object("Pointer").getComponent<UIPointer>();
    ASSERT_TRUE(pointer);
    std::vector<GameObject*> police;
    for (GameObject* p : mp.police) police.push_back(p);

    int checkedFrames = 0, policeSeen = 0;
    GameObject* lastNext = nullptr;
    std::vector<GameObject*> ledTo;
    while (w.outcome().empty() && w.realSeconds < 300) {
        w.frame();
        if (++checkedFrames % 15) continue;
        GameObject* next = mp.nextCheckpoint();
        if (next && next != lastNext) ledTo.push_back(next);
        lastNext = next;
        ASSERT_EQ(hud->levelText->text, "LEVEL 5");
        ASSERT_EQ(hud->checkpointText->text, "CHECKPOINT " + std::to_string(mp.checkpointsReached()) + " / 2");
        if (next) {
            const Vec3 d = next->transform().position() - w.bikeObject().transform().position();
            ASSERT_EQ(hud->distanceText->text, std::to_string(std::lround(std::hypot(d.x, d.z))) + " m");
        }

        const ui::Rect r = ui::layout(*map, 1280, 720);
        const render::MapFrame frame = render::mapFrame(w.engine, *map, r);
        bool bikeShown = false, nextShown = false;
        for (const render::MapMark& m : render::mapMarks(w.engine, frame, ui::scaleFor(1280, 720))) {
            const GameObject& o = m.marker->gameObject();
            if (&o == &w.bikeObject()) {
                bikeShown = true;
                EXPECT_NEAR(m.at.x, r.x + r.w / 2, 0.01f);
                EXPECT_NEAR(m.at.y, r.y + r.h / 2, 0.01f);
            } else if (o.compareTag("Target")) {
                ASSERT_EQ(&o, next) << "only the next checkpoint is on the map";
                nextShown = true;
                // The map turns with the view, so the way to the checkpoint on the map is the way the arrow points.
                const glm::vec2 fromMiddle = m.at - glm::vec2(r.x + r.w / 2, r.y + r.h / 2);
                const std::optional<float> arrow = render::pointerAngle(w.engine, *pointer);
                if (arrow && glm::length(fromMiddle) > 10) {
                    const float onMap = std::atan2(fromMiddle.x, -fromMiddle.y) * 180 / 3.14159265f;
                    EXPECT_NEAR(std::remainder(onMap - *arrow, 360.0f), 0, 2) << "at " << w.realSeconds << " s";
                }
                if (!m.atEdge) {
                    const glm::vec2 want = frame.toScreen(o.transform().position());
                    EXPECT_NEAR(m.at.x, want.x, 0.01f);
                    EXPECT_NEAR(m.at.y, want.y, 0.01f);
                }
            } else {
                ASSERT_NE(std::find(police.begin(), police.end(), &o), police.end()) << o.name() << " on the map";
                ++policeSeen;
                const glm::vec2 want = frame.toScreen(o.transform().position());
                EXPECT_NEAR(m.at.x, want.x, 0.01f) << o.name();
                EXPECT_NEAR(m.at.y, want.y, 0.01f) << o.name();
            }
        }
        ASSERT_TRUE(bikeShown);
        ASSERT_EQ(nextShown, next != nullptr);
        for (GameObject* t : mp.targets) {
            if (t->alive()) {
                ASSERT_EQ(t->getComponent<Beacon>()->enabled(), t == next) << t->name();
            }
        }
    }
    ASSERT_EQ(w.outcome(), "complete") << w.pilot.activity();
    EXPECT_EQ(ledTo, (std::vector<GameObject*>{mp.targets[1], mp.targets[5]}));
    EXPECT_GT(policeSeen, 0) << "the chase never showed on the map";
    EXPECT_EQ(hud->checkpointText->text, "CHECKPOINT 2 / 2");
    EXPECT_EQ(hud->distanceText->text, "");
}

// A ride under the autopilot with the map's route drawn as the window draws it, or not drawn as
// headless; what the route showed, checked as it went.
struct RouteRide {
    std::string outcome;
    double levelTime = 0;
    Vec3 bikeAt{0, 0, 0};
    int ahead = 0, laid = 0;  // frames looked at with a checkpoint ahead, and those with a route to it
    std::vector<std::string> ledTo;    // the checkpoints the route led to, in turn
    std::vector<std::string> targets;  // the names of the mission's targets
    std::vector<int> missing;          // frames with no route to a checkpoint
};

void rideWithRoute(int level, bool drawn, RouteRide& out) {
    World w;
    w.startLevel(level);
    w.withAutopilot();
    MovePlayer& mp = w.mission();
    const MapRoute* route = w.bikeObject().getComponent<MapRoute>();
    ASSERT_TRUE(route) << "the bike has no map route";
    int frames = 0;
    while (w.outcome().empty() && w.realSeconds < 300) {
        if (drawn) route->drawn();
        w.frame();
        if (++frames % 10) continue;
        const std::vector<Vec3>& pts = route->points;
        GameObject* next = mp.nextCheckpoint();
        if (!drawn || !next) {
            EXPECT_TRUE(pts.empty()) << "frame " << frames << ": a route laid while the map is not drawn";
            continue;
        }
        ++out.ahead;
        if (pts.empty()) {
            out.missing.push_back(frames);
            continue;
        }
        ++out.laid;
        const Vec3 bike = w.bikeObject().transform().position(), goal = next->transform().position();
        ASSERT_GE(pts.size(), 2u);
        ASSERT_EQ(pts.front(), bike) << "frame " << frames << ": the route starts at the bike";
        ASSERT_LT(std::hypot(pts.back().x - goal.x, pts.back().z - goal.z), 3.0f)
            << "frame " << frames << ": the route ends " << pts.back().x << " " << pts.back().z << ", not at " << next->name();
        if (out.ledTo.empty() || out.ledTo.back() != next->name()) out.ledTo.push_back(next->name());
        for (std::size_t i = 1; i < pts.size(); ++i) {
            Vec3 on;
            ASSERT_TRUE(nearestNavPoint(w.engine, pts[i], on, 1.0f)) << "frame " << frames << ": point " << i << " is off the streets";
            ASSERT_LT(std::hypot(on.x - pts[i].x, on.z - pts[i].z), 0.1f) << "frame " << frames << ": point " << i << " is off the streets";
        }
    }
    for (GameObject* t : mp.targets) out.targets.push_back(t->name());
    out.outcome = w.outcome();
    out.levelTime = w.engine.time().timeSinceLevelLoad;
    out.bikeAt = w.bikeObject().transform().position();
}

// The route runs from the bike along the street map to the next checkpoint and moves on to the
// one after when it is reached. Headless nothing draws the map: no route is laid and the ride
// is the one ridden with it drawn, to the bit.
TEST(Wayfinding, TheRouteLeadsAlongTheStreetsToTheNextCheckpointOnlyWhileTheMapIsDrawn) {
    struct Case { int level; std::vector<int> checkpoints; };
    const Case cases[] = {
        {1, {1}},         // along the river road
        {5, {1, 5}},
        {11, {1, 9, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        RouteRide shown, headless;
        ASSERT_NO_FATAL_FAILURE(rideWithRoute(c.level, true, shown));
        ASSERT_EQ(shown.outcome, "complete");
        EXPECT_EQ(shown.laid, shown.ahead) << "the route was missing: " << ::testing::PrintToString(shown.missing);
        std::vector<std::string> want;
        for (int k : c.checkpoints) want.push_back(shown.targets.at(static_cast<std::size_t>(k)));
        EXPECT_EQ(shown.ledTo, want) << "the route did not follow the checkpoints in turn";

        ASSERT_NO_FATAL_FAILURE(rideWithRoute(c.level, false, headless));
        EXPECT_EQ(headless.outcome, shown.outcome);
        EXPECT_EQ(headless.levelTime, shown.levelTime);
        EXPECT_EQ(headless.bikeAt, shown.bikeAt) << "drawing the route changed the ride";
    }
}

}  // namespace
}  // namespace bc::test
