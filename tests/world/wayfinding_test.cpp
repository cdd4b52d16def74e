// Finding the way on the shipped map from the play screen alone: the minimap's marks follow
// the bike, the police and the next checkpoint, and the readout says where the ride stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/minimap.h"
#include "missions/MissionHud.h"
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
        const render::MapFrame frame = render::mapFrame(*map, r);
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
            if (t->alive()) ASSERT_EQ(t->getComponent<Beacon>()->enabled(), t == next) << t->name();
        }
    }
    ASSERT_EQ(w.outcome(), "complete") << w.pilot.activity();
    EXPECT_EQ(ledTo, (std::vector<GameObject*>{mp.targets[1], mp.targets[5]}));
    EXPECT_GT(policeSeen, 0) << "the chase never showed on the map";
    EXPECT_EQ(hud->checkpointText->text, "CHECKPOINT 2 / 2");
    EXPECT_EQ(hud->distanceText->text, "");
}

}  // namespace
}  // namespace bc::test
