#pragma once
// Bullet's own allocations (broadphase tree nodes, contact algorithms, solver arrays) come from
// size-class free lists that keep what Bullet frees. The broadphase frees and allocates a tree
// node each time a moved collider changes sets, several times a second in play; with the pool,
// steady play reuses blocks instead of reaching the heap. Blocks come from operator new, so
// whatever counts the heap still sees every real allocation.
#include <cstddef>

namespace bc::physics {

// The pool is Bullet's allocator from the program's start, before any Bullet object can
// exist (a block from another allocator must never reach its free lists). Calling this
// links the pool into any program that has a physics system, and checks that it is in place.
void useBulletBlockPool();

// False under AddressSanitizer, where every block goes straight to the heap and back.
bool bulletPoolReusesBlocks();

// Blocks held in the free lists, for tests.
std::size_t bulletPoolFreeBlocks();

}  // namespace bc::physics
