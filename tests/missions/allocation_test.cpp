// The checkpoint step runs every frame and must not allocate. Counts every allocation of this
// test program while switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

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
void operator delete(void* p) noexcept { std::free(p); }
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

}  // namespace
