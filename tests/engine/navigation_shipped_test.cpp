// Navigation mesh files: the one shipped with the assets comes first, then the temporary cache,
// then a build; no file is used before it has been checked, and a bad one costs a rebuild.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <DetourNavMesh.h>

#include "engine/core/engine_parts.h"
#include "engine/navigation/navigation_system.h"
#include "physics_fixtures.h"

using namespace bc;
using namespace bc::test;
namespace fs = std::filesystem;

namespace {

// A 40 m square of ground with a block in it.
const std::string kCourse = scene(
    R"({"name": "Ground", "scale": [40, 1, 40], "components": [{"type": "MeshCollider", "mesh": "grid:8"}]},
       {"name": "Block", "position": [5, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]})");

// A temporary cache and asset folder of their own for each test.
struct Folders {
    fs::path root, cache, assets;
    Folders() {
        root = fs::temp_directory_path() / ("bc-nav-shipped-test-" + std::to_string(::getpid()));
        // A killed run may have left its folder behind, and process ids come round again, so each
        // test starts from nothing.
        fs::remove_all(root);
        cache = root / "cache";
        assets = root / "assets";
        // Only the asset side is created here; the cache folder is left for the engine to make
        // when it first writes a mesh.
        fs::create_directories(assets / "navmesh");
        ::setenv("BC_CACHE_DIR", cache.c_str(), 1);
    }
    ~Folders() {
        fs::remove_all(root);
        ::unsetenv("BC_CACHE_DIR");
    }
};

// One engine with the course loaded. The Folders must exist first and outlive it, since they set
// the cache variable and hold the assets it reads.
struct Load {
    PhysicsEngine h;
    explicit Load(const Folders& f) {
        // Set before the scene loads, so that any search for a shipped mesh looks in the test's
        // own folder.
        h->parts().assetDir = f.assets.string();
        h.loadSceneText(kCourse);
    }
    NavigationSystem& nav() { return *h->system<NavigationSystem>(); }
};

// A file that cannot be opened reads as empty, which the size check in the last test would catch.
std::vector<char> bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void put(const fs::path& p, const std::vector<char>& b) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// Header layout: magic 8, version 4, reserved 4, hash 8, size 8, checksum 8, then the tile.
constexpr std::size_t kHeader = 40, kSizeAt = 24, kChecksumAt = 32;

// 64-bit FNV-1a, written out here so that a test can give a changed tile a matching checksum. The
// cast to unsigned matters: a negative char would be sign-extended and flip the upper bits of the
// hash as well.
std::uint64_t fnv(const char* p, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h;
}

}  // namespace

TEST(ShippedNavMesh, ComesBeforeTheCacheAndABuild) {
    Folders f;
    std::uint64_t hash = 0;
    {
        // The scope ends the first engine before its cache file is moved, so the second load can
        // only learn of the mesh from disk.
        Load first(f);
        ASSERT_TRUE(first.nav().hasNavMesh());
        EXPECT_EQ(first.nav().source(), NavMeshSource::Built);
        hash = first.nav().inputHash();
    }
    const fs::path cached = f.cache / nav::cacheFileName(hash);
    // The first eight characters of the cache name give way to the scene's name in lower case with
    // hyphens; the rest, which depends on the hash, is the same in both names.
    const fs::path shipped = f.assets / "navmesh" / ("physics-test-" + nav::cacheFileName(hash).substr(8));
    ASSERT_TRUE(fs::exists(cached));
    fs::copy_file(cached, shipped);
    // With the cached copy gone, a mesh can come only from the shipped file or a build, so the
    // source tells which it was.
    fs::remove(cached);
    {
        Load again(f);
        EXPECT_EQ(again.nav().source(), NavMeshSource::Shipped);
        EXPECT_EQ(NavigationSystem::shippedFile(*again.h, hash), shipped);
        std::vector<Vec3> corners;
        // The straight line between these points runs through the block at (5, 5), so the loaded
        // mesh has to answer a real query.
        EXPECT_TRUE(again.nav().findPath({-15, 0, -15}, {15, 0, 15}, corners));
    }
    EXPECT_FALSE(fs::exists(cached));  // nothing was built
}

TEST(ShippedNavMesh, ABadShippedFileIsIgnoredWithAMessageAndTheMeshBuilt) {
    Folders f;
    std::uint64_t hash = 0;
    {
        Load first(f);
        hash = first.nav().inputHash();
    }
    const fs::path shipped = f.assets / "navmesh" / nav::shippedFileName("Physics Test", hash);
    std::vector<char> b = bytes(f.cache / nav::cacheFileName(hash));
    // Byte 140 of the file, 100 bytes into the tile. XOR with a value other than zero is sure to
    // change it, so the stored checksum no longer fits.
    b[kHeader + 100] ^= 0x5a;
    put(shipped, b);
    // Otherwise the cached copy would be next in line and the mesh would not be built.
    fs::remove_all(f.cache);
    // Capturing starts before the load, so the message is caught whether it comes then or at the
    // first query.
    testing::internal::CaptureStderr();
    Load again(f);
    const bool built = again.nav().hasNavMesh();  // a scene without agents builds at its first query
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(built);
    EXPECT_NE(err.find("shipped navigation mesh ignored"), std::string::npos) << err;
    EXPECT_NE(err.find(shipped.string()), std::string::npos) << err;
    EXPECT_EQ(again.nav().source(), NavMeshSource::Built);
}

TEST(NavMeshFile, IsReadOnlyWhenEveryCheckHolds) {
    Folders f;
    std::uint64_t hash = 0;
    {
        Load first(f);
        hash = first.nav().inputHash();
    }
    const fs::path good = f.cache / nav::cacheFileName(hash);
    const std::vector<char> original = bytes(good);
    // Long enough for the edits below, which reach into the tile's own header, to stay inside the
    // buffer.
    ASSERT_GT(original.size(), kHeader + sizeof(dtMeshHeader));
    std::vector<unsigned char> data;
    std::string problem;
    ASSERT_EQ(nav::readNavMeshFile(good, hash, data, problem), nav::FileStatus::Ok) << problem;
    EXPECT_EQ(data.size(), original.size() - kHeader);

    auto withSum = [](std::vector<char> b) {  // a tampered tile that still carries a right checksum
        const std::uint64_t sum = fnv(b.data() + kHeader, b.size() - kHeader);
        std::memcpy(b.data() + kChecksumAt, &sum, sizeof sum);
        return b;
    };
    struct Case {
        const char* name;
        // Takes its bytes by value, so each case spoils a fresh copy of the original.
        std::function<std::vector<char>(std::vector<char>)> spoil;
        const char* says;
    };
    // The last of the eight magic bytes counts as a version: a change there reports another
    // version, one in byte 0 another kind of file. The size case sets the fifth byte of that
    // field, which on a little-endian machine adds 4 GiB.
    const Case cases[] = {
        {"empty", [](std::vector<char>) { return std::vector<char>{}; }, "too short"},
        {"cut in the header", [](std::vector<char> b) { b.resize(20); return b; }, "too short"},
        {"cut in the tile", [](std::vector<char> b) { b.resize(b.size() / 2); return b; }, "size does not match"},
        {"one byte more", [](std::vector<char> b) { b.push_back(0); return b; }, "size does not match"},
        {"another magic", [](std::vector<char> b) { b[0] = 'X'; return b; }, "not a navigation mesh file"},
        {"another builder", [](std::vector<char> b) { b[7] ^= 1; return b; }, "another version"},
        {"another layout", [](std::vector<char> b) { b[8] ^= 1; return b; }, "another version"},
        {"another hash", [](std::vector<char> b) { b[16] ^= 1; return b; }, "other geometry"},
        {"a size field too large", [](std::vector<char> b) { b[kSizeAt + 4] = 1; return b; }, "size does not match"},
        {"a flipped byte", [](std::vector<char> b) { b[b.size() - 3] ^= 1; return b; }, "checksum"},
        {"not a Detour tile", [&](std::vector<char> b) { b[kHeader] ^= 1; return withSum(b); }, "Detour tile"},
        {"a tile count that lies",
         [&](std::vector<char> b) {
             dtMeshHeader t;
             std::memcpy(&t, b.data() + kHeader, sizeof t);
             // The tile keeps its length, so its counts now ask for more bytes than it has. The
             // new checksum lets the file get as far as that comparison.
             t.polyCount += 1000;
             std::memcpy(b.data() + kHeader, &t, sizeof t);
             return withSum(b);
         },
         "tile header does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = f.root / "spoilt.bin";
        put(p, c.spoil(original));
        problem.clear();
        EXPECT_EQ(nav::readNavMeshFile(p, hash, data, problem), nav::FileStatus::Bad);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_NE(problem.find(p.string()), std::string::npos) << problem;
        // The good read above left a tile in data, so a refused read has to clear it and not just
        // leave it alone.
        EXPECT_TRUE(data.empty());
    }
    // An absent file is told apart from a bad one, while a sound file asked for under another hash
    // counts as bad.
    EXPECT_EQ(nav::readNavMeshFile(f.root / "none.bin", hash, data, problem), nav::FileStatus::Missing);
    EXPECT_EQ(nav::readNavMeshFile(good, hash + 1, data, problem), nav::FileStatus::Bad);
}
