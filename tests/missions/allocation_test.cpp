// The checkpoint step and the readout's map route run every frame and must not allocate. Counts
// every allocation of this test program while switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "engine/physics/register.h"
#include "missions/MissionHud.h"
#include "missions/level_table.h"
#include "missions/mission_rig.h"

// GCC takes the replaced pair below for a mismatch where it inlines library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (a stable sort's) come through the nothrow form: it too must be
// malloc's, or the pair below would free what another allocator gave.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace bc;

namespace {

TEST(CheckpointStep, AllocatesNothingAtAnyStage) {
    test::registerForMissionTests();
    for (int level : {2, 5, 12, 16, 0}) {
        test::resetSharedFlags();
        test::HeadlessEngine e;
        e.settings->setInt("LevelNumber", level);
        test::MissionRig rig(*e);
        e.run(1);
        const LevelRow* row = levelRow(level);
        const int stages = row ? row->count : 1;
        for (int k = 1; k <= stages; ++k) {
            allocations = 0;
            counting = true;
            for (int i = 0; i < 100; ++i) rig.mp->update();  // the first of them issues the destroy
            counting = false;
            EXPECT_EQ(allocations, 0) << "level " << level << " stage " << k;
            rig.enterTarget();
            e.run(1);
        }
    }
    test::resetSharedFlags();
}

// The route to the next checkpoint is asked again and again as the bike rides to and fro on a
// ground with a wall across it; once its buffers have grown on the first round, the rounds after
// allocate nothing.
TEST(MapRouteLaying, AllocatesNothingOnceItsBuffersHaveGrown) {
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / ("bc-route-alloc-" + std::to_string(::getpid()));
    ::setenv("BC_CACHE_DIR", cache.c_str(), 1);
    test::registerForMissionTests();
    registerPhysicsComponents();
    test::resetSharedFlags();
    {
        test::HeadlessEngine e;
        installPhysicsAndNavigation(*e);
        e.loadSceneText(R"({"name": "s", "objects": [
            {"name": "Ground", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [120, 1, 120]}]},
            {"name": "Wall", "position": [-20, 1.5, 0], "components": [{"type": "BoxCollider", "size": [2, 3, 40]}]}]})");
        e.settings->setInt("LevelNumber", 12);  // the first checkpoint lies west, past the wall
        test::MissionRig rig(*e);
        MissionHud& hud = rig.bike->addComponent<MissionHud>();
        for (auto** text : {&hud.levelText, &hud.checkpointText, &hud.distanceText, &hud.timeText})
            *text = &e->createObject("Text").addComponent<UIText>();
        MapRoute& route = rig.bike->addComponent<MapRoute>();
        e.run(1);
        hud.setEnabled(false);  // updated by hand below, so that only its own work is counted
        long laid = 0;
        for (int round = 0; round < 3; ++round) {
            allocations = 0;
            for (int i = 0; i < 240; ++i) {
                const float x = 30.0f * std::sin(static_cast<float>(i) * 0.026f);  // 30 m each way
                rig.bike->transform().setPosition({x, 0, 10});
                route.drawn();
                counting = round > 0;
                hud.update();
                counting = false;
                laid += route.points.size() >= 2;
                e.run(1);
            }
            if (round > 0) {
                EXPECT_EQ(allocations, 0) << "round " << round;
            }
        }
        EXPECT_GT(laid, 600) << "the route was seldom laid";
    }
    test::resetSharedFlags();
    ::unsetenv("BC_CACHE_DIR");
    std::filesystem::remove_all(cache);
}

}  // namespace
