/*
 * Serves Bullet's allocations from free lists by size class. allocate writes the class into a
 * header before the memory it returns, and release reads it there to choose between a list and the
 * heap, so both must agree on the header's size. One mutex guards the lists and their count.
 * Pooled blocks are kept for reuse and not returned to the heap.
 */
#include "engine/physics/bullet_block_pool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <mutex>
#include <new>
#include <stdexcept>

namespace bc::physics {
namespace {

constexpr std::size_t kHeader = 16;  // keeps the block as aligned as operator new made it
constexpr std::size_t kSmallest = 32;
constexpr int kClasses = 8;          // 32 bytes to 4 KiB; larger blocks go straight to the heap
constexpr unsigned char kLarge = 0xff;
#ifdef __SANITIZE_ADDRESS__
constexpr bool kPooling = false;  // the sanitizer must see every block Bullet frees
#else
constexpr bool kPooling = true;
#endif

// Lives inside the freed memory itself, so the lists need no storage of their own; the smallest
// class has ample room for the pointer.
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kClasses> free{};
    std::size_t freeCount = 0;
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: Bullet objects in statics may free late
    return *p;
}

// 33 to 64 bytes give class 1, 4096 gives class 7, and 4097 gives -1, meaning the heap.
int classOf(std::size_t bytes) {
    if (!kPooling) return -1;
    std::size_t size = kSmallest;
    for (int c = 0; c < kClasses; ++c, size *= 2)
        if (bytes <= size) return c;
    return -1;
}

std::size_t classBytes(int c) { return kSmallest << c; }

void* allocate(std::size_t bytes) {
    const int c = classOf(bytes);
    unsigned char* block = nullptr;
    if (c >= 0) {
        Pool& p = pool();
        std::lock_guard guard(p.lock);
        if (FreeBlock* f = p.free[c]) {
            p.free[c] = f->next;
            --p.freeCount;
            block = reinterpret_cast<unsigned char*>(f) - kHeader;
        }
    }
    // Sized for the whole class, since a later request may need all of it: 100 bytes take 128 plus
    // the header. The lock is already released here.
    if (!block) block = static_cast<unsigned char*>(::operator new(kHeader + (c >= 0 ? classBytes(c) : bytes)));
    block[0] = c >= 0 ? static_cast<unsigned char>(c) : kLarge;
    return block + kHeader;
}

void release(void* ptr) {
    if (!ptr) return;
    unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
    if (block[0] == kLarge) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    auto* f = static_cast<FreeBlock*>(ptr);
    f->next = p.free[block[0]];
    p.free[block[0]] = f;
    ++p.freeCount;
}

const bool installed = [] {
    btAlignedAllocSetCustom(allocate, release);
    return true;
}();

}  // namespace

// Also throws when called from another static initialiser that runs before `installed` is set.
void useBulletBlockPool() {
    if (!installed) throw std::logic_error("Bullet's block pool was not installed at start-up");
}

bool bulletPoolReusesBlocks() { return kPooling; }

std::size_t bulletPoolFreeBlocks() {
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    return p.freeCount;
}

}  // namespace bc::physics
