// A level's scene read on another thread and made over several frames, then its navigation mesh
// built on another thread, while the frames wait: the level starts once both are there and then
// rides frame for frame as it does with everything done at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "engine/core/engine_parts.h"
#include "engine/navigation/navigation_system.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

namespace fs = std::filesystem;

// The game's assets less the shipped navigation meshes, and a cache of its own for each run,
// so that every level start has to build its mesh.
struct Unbuilt {
    fs::path root;
    Unbuilt() {
        root = fs::temp_directory_path() / ("bc-background-build-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        const fs::path from = EngineParts{}.assetDir;
        for (const char* folder : {"scenes", "templates", "config"})
            fs::copy(from / folder, root / "assets" / folder, fs::copy_options::recursive);
    }
    ~Unbuilt() {
        fs::remove_all(root);
        ::unsetenv("BC_CACHE_DIR");
    }
    void startLevel(World& w, const std::string& cache) {
        ::setenv("BC_CACHE_DIR", (root / cache).c_str(), 1);
        w.engine.parts().assetDir = (root / "assets").string();
        w.startLevel(1);
    }
    std::vector<char> cached(const std::string& cache) {
        for (const auto& e : fs::directory_iterator(root / cache)) {
            std::ifstream in(e.path(), std::ios::binary);
            return {std::istreambuf_iterator<char>(in), {}};
        }
        return {};
    }
};

// Where a world stands after 600 frames of one ride: the bike and the police.
std::vector<float> poseAfterRide(World& w) {
    w.input.setAxis("Vertical", 1);
    w.input.setAxis("Horizontal", 0.2f);
    for (int f = 0; f < 600; ++f) w.frame();
    std::vector<float> p;
    auto add = [&](const GameObject& o) {
        const Vec3 at = o.transform().position();
        p.insert(p.end(), {at.x, at.y, at.z});
    };
    add(w.bikeObject());
    for (const GameObject* car : w.mission().police) add(*car);
    return p;
}

TEST(BackgroundBuild, TheLevelWaitsForTheMeshThenRidesAsWithTheMeshBuiltAtOnce) {
    Unbuilt assets;
    // One world rides at a time: the game's process-wide flags (the police's hold among them)
    // are shared by every world in the process.
    std::vector<float> atOncePose;
    long atOnceFrames = 0;
    {
        World atOnce;
        assets.startLevel(atOnce, "at-once");
        ASSERT_EQ(atOnce.engine.system<NavigationSystem>()->source(), NavMeshSource::Built);
        atOncePose = poseAfterRide(atOnce);
        atOnceFrames = atOnce.engine.time().frameCount;
    }

    World behind(StartOptions{"", true, true});
    assets.startLevel(behind, "behind");
    // The scene's load, then the mesh's build, each filling its bar.
    std::vector<float> seen, loading;
    while (const auto work = behind.engine.backgroundWork()) {
        (behind.engine.sceneLoadPending() ? loading : seen).push_back(*work);
        ASSERT_TRUE(seen.empty() || !behind.engine.sceneLoadPending()) << "the build began before the scene stood";
        // The frames go on, and nothing of the level moves.
        behind.frame();
        EXPECT_EQ(behind.engine.time().frameCount, 0);
        EXPECT_EQ(behind.engine.time().timeSinceLevelLoad, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_LT(seen.size(), 100000u) << "the build never ended";
    }
    EXPECT_FALSE(seen.empty()) << "the build was over before the first frame";
    EXPECT_FALSE(loading.empty()) << "the scene was loaded at once";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::is_sorted(loading.begin(), loading.end()));
    EXPECT_EQ(behind.engine.system<NavigationSystem>()->source(), NavMeshSource::Built);
    EXPECT_EQ(assets.cached("behind"), assets.cached("at-once")) << "another thread built another mesh";

    // The same ride, frame for frame, police and all.
    EXPECT_EQ(poseAfterRide(behind), atOncePose);
    EXPECT_EQ(behind.engine.time().frameCount, atOnceFrames);
}

}  // namespace
}  // namespace bc::test
