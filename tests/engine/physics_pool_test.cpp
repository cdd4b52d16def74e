/*
 * Allocates and frees through Bullet's own calls to check that small blocks are kept and handed
 * out again, while a 64 KiB block is not kept. The pool is installed first so that these calls go
 * through it, and the test is skipped where blocks are not reused.
 */
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>

#include "engine/physics/bullet_block_pool.h"

using namespace bc;

TEST(BulletBlockPool, FreedBlocksAreReusedBySizeAndLargeOnesGoBackToTheHeap) {
    physics::useBulletBlockPool();
    if (!physics::bulletPoolReusesBlocks()) GTEST_SKIP() << "under AddressSanitizer Bullet's blocks go straight to the heap";
    struct Case { std::size_t bytes; int alignment; bool pooled; };
    for (Case c : {Case{8, 16, true}, Case{100, 16, true}, Case{1000, 64, true}, Case{64 * 1024, 16, false}}) {
        void* a = btAlignedAlloc(c.bytes, c.alignment);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % static_cast<std::uintptr_t>(c.alignment), 0u) << c.bytes;
        std::memset(a, 0xab, c.bytes);  // the whole block is usable
        // Counted while the block is still in use, so freeing a pooled size adds one and the next
        // allocation takes it off again.
        const std::size_t held = physics::bulletPoolFreeBlocks();
        btAlignedFree(a);
        EXPECT_EQ(physics::bulletPoolFreeBlocks(), held + (c.pooled ? 1 : 0)) << c.bytes;
        void* b = btAlignedAlloc(c.bytes, c.alignment);
        if (c.pooled) {
            EXPECT_EQ(b, a) << c.bytes;  // the same block back, not a new one
            EXPECT_EQ(physics::bulletPoolFreeBlocks(), held);
        }
        btAlignedFree(b);
    }
}
