// Recorded rides: the input the game read comes back the same from the recorded events, the
// file keeps every frame time and pose exactly, and a writer killed mid-write leaves the replay
// whole or absent.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glm/gtx/quaternion.hpp>
#include <random>

#include "app/input_script.h"
#include "app/replay/replay_file.h"
#include "app/replay/watched_input.h"
#include "engine/files/atomic_write.h"
#include "engine/render/ghost.h"
#include "engine/settings_fixture.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

// What the game reads in one frame: axes, buttons, keys held and keys that went down.
struct Reads {
    std::vector<std::pair<std::string, float>> axes;
    std::vector<std::pair<std::string, bool>> buttons;
    std::vector<std::pair<int, bool>> held;
    std::vector<int> down;
};

void set(ScriptedInput& in, const Reads& r) {
    for (auto& [k, v] : r.axes) in.setAxis(k, v);
    for (auto& [k, v] : r.buttons) in.setButton(k, v);
    for (auto& [k, v] : r.held) in.setKey(k, v);
    for (int k : r.down) in.pressKey(k);
}

void read(const TouchControls& in, const Reads& r, std::vector<std::string>& out) {
    for (auto& [k, v] : r.axes) out.push_back(k + "=" + std::to_string(in.axis(k)));
    for (auto& [k, v] : r.buttons) out.push_back(k + "=" + std::to_string(in.buttonHeld(k)));
    for (auto& [k, v] : r.held) out.push_back(std::to_string(k) + " held=" + std::to_string(in.keyHeld(k)));
    for (int k : r.down) out.push_back(std::to_string(k) + " down=" + std::to_string(in.keyDown(k)));
}

TEST(WatchedInput, ItsEventsGiveScriptedInputTheReadsOfEveryFrame) {
    // Frames of what the player does; each frame reads the names of its own row only, so that a
    // value set while nobody read it must still come back when it is read again.
    const std::vector<Reads> frames = {
        {{{"Vertical", 1}, {"Horizontal", -0.287222296f}}, {}, {{'o', false}}, {}},
        {{{"Vertical", 1}}, {{"Jump", true}}, {{304, true}}, {280}},
        {{{"Horizontal", 0.1f}}, {{"Jump", true}}, {{304, true}}, {280}},  // pressed again in the next frame
        {{{"Vertical", 0}}, {{"Jump", false}}, {{304, false}}, {}},
        {{{"Horizontal", 1e-7f}, {"Vertical", -1}}, {}, {}, {281}},
        {{{"Horizontal", 0}}, {}, {{'o', true}}, {}},
    };
    ScriptedInput* player = new ScriptedInput;
    WatchedInput watched{std::unique_ptr<TouchControls>(player)};
    Json events = Json::array();
    std::vector<std::string> recorded;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        set(*player, frames[f]);
        read(watched, frames[f], recorded);
        watched.takeEvents(0.25 * f, events);
        player->endFrame();
    }

    auto script = InputScript::parse(Json{{"events", events}}.dump(), "recorded.json");
    test::HeadlessEngine engine;
    ScriptedInput replayed;
    std::vector<std::string> played;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        script.apply(0.25 * f, *engine, replayed);
        read(replayed, frames[f], played);
        replayed.endFrame();
    }
    EXPECT_EQ(played, recorded) << events.dump(1);
}

Replay sample() {
    Replay r;
    r.level = 3;
    r.startLevel = 3;
    r.adSeconds = 0.5;
    r.settings = {{"UnlockedLevelNumber", 4}, {"PP", "yes"}};
    r.dt = {0.0166667f, 0.1f / 3.0f, 1e-6f, 0.333333f};
    r.events = Json::array({{{"t", 0.0166667}, {"axis", "Vertical"}, {"value", 0.123456789f}}, {{"t", 0.1}, {"click", "PauseButton"}}});
    r.ride = {{"outcome", "complete"}, {"bike", {-174.11480712890625, 1.1637893915176392, -0.8675487041473389}}};
    r.poses = {{0, {1, 2, 3}, {1, 0, 0, 0}}, {0.05f, {-174.1148f, 1.16378939f, 1e-30f}, {0.7071068f, 0, 0.7071068f, 0}}};
    return r;
}

TEST(ReplayFile, KeepsEveryFrameTimeAndPoseToTheBit) {
    const Replay a = sample();
    const Replay b = parseReplay(serializeReplay(a), "sample.json");
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.startLevel, a.startLevel);
    EXPECT_EQ(b.adSeconds, a.adSeconds);
    EXPECT_EQ(b.settings, a.settings);
    EXPECT_EQ(b.dt, a.dt);
    EXPECT_EQ(b.events, a.events);
    EXPECT_EQ(b.ride, a.ride);
    ASSERT_EQ(b.poses.size(), a.poses.size());
    for (std::size_t i = 0; i < a.poses.size(); ++i) {
        EXPECT_EQ(b.poses[i].t, a.poses[i].t);
        EXPECT_EQ(b.poses[i].position, a.poses[i].position);
        EXPECT_EQ(b.poses[i].rotation, a.poses[i].rotation);
    }
    // The frames start where the recording said they did: sums of the same floats.
    EXPECT_EQ(b.frameStarts(), a.frameStarts());
    Replay scene = a;
    scene.startLevel = 0;
    scene.startScene = "Main Menu";
    scene.adSeconds = -1;
    const Replay c = parseReplay(serializeReplay(scene), "menu.json");
    EXPECT_EQ(c.startScene, "Main Menu");
    EXPECT_EQ(c.startLevel, 0);
    EXPECT_LT(c.adSeconds, 0);
}

// The child writes replays of growing length for ever; each is whole, with all its frame times
// equal to its number.
[[noreturn]] void writeForever(const std::filesystem::path& file) {
    Replay r = sample();
    for (int n = 1;; ++n) {
        r.dt.assign(static_cast<std::size_t>(2000 + n % 7 * 3000), static_cast<float>(n) / 1000.0f);
        r.level = n;
        saveReplay(file, r);
    }
}

TEST(ReplayFile, AWriterKilledMidWriteLeavesItWholeOrAbsent) {
    test::TempDir dir;
    const auto file = dir / "level-1-last.json";
    std::mt19937 rng(20261225);
    int lastSeen = 0;
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) writeForever(file);
        // Once, the first replay is waited for, however slow the disk: the rounds after it kill
        // writers that replace one.
        for (int waited = 0; round == 1 && !std::filesystem::exists(file) && waited < 20000; ++waited) ::usleep(1000);
        ::usleep(static_cast<useconds_t>(round % 6 == 0 ? rng() % 300 : 2000 + rng() % 40000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer failed on its own, status " << status;
        if (!std::filesystem::exists(file)) {
            EXPECT_EQ(lastSeen, 0) << "round " << round << ": a replay that was there went";
            continue;
        }
        Replay r;
        ASSERT_NO_THROW(r = loadReplay(file)) << "round " << round;
        const float frame = static_cast<float>(r.level) / 1000.0f;
        ASSERT_FALSE(r.dt.empty());
        for (float d : r.dt) ASSERT_EQ(d, frame) << "round " << round << ": frames of two writes in one file";
        lastSeen = r.level;
        // Only the writer's own leftovers stand beside it, and each is known as one.
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path() != file) {
                EXPECT_TRUE(isLeftoverTempFile(e.path())) << e.path();
            }
    }
    EXPECT_GT(lastSeen, 0) << "no writer ever finished a replay";
}

TEST(Ghost, RidesBetweenTheRecordedPosesAndWearsTheBikesMeshesButNotItsArrow) {
    const Quat left = glm::angleAxis(glm::radians(90.0f), Vec3{0, 1, 0});
    const std::vector<GhostPose> poses = {{1, {0, 0, 0}, {1, 0, 0, 0}}, {2, {10, 0, 0}, left}, {2, {10, 5, 0}, left}};
    EXPECT_FALSE(render::poseAt(poses, 0.5f)) << "no ghost before its ride";
    EXPECT_FALSE(render::poseAt(poses, 2.01f)) << "no ghost after its ride";
    const auto mid = render::poseAt(poses, 1.5f);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->position.x, 5, 1e-5);
    EXPECT_NEAR(glm::degrees(glm::angle(mid->rotation)), 45, 1e-3);
    EXPECT_EQ(render::poseAt(poses, 2)->position, Vec3(10, 5, 0)) << "the last of poses at one time";

    test::HeadlessEngine engine;
    GameObject& bike = engine->createObject("Bike");
    bike.transform().setPosition({100, 0, 0});
    GameObject& body = engine->createObject("Body", &bike);
    body.transform().setLocalPosition({0, 1, 0});
    body.addComponent<MeshRenderer>().mesh = "box";
    GameObject& arrow = engine->createObject("Arrow", &bike);
    engine->createObject("Tip", &arrow).addComponent<MeshRenderer>().mesh = "arrow";
    const std::size_t objects = engine->objects().size();

    std::vector<render::DrawItem> items;
    render::addGhostItems(bike, *mid, arrow.id(), items);
    ASSERT_EQ(items.size(), 1u) << "the arrow or what it carries came along";
    EXPECT_EQ(items[0].mesh, "box");
    EXPECT_TRUE(items[0].translucent);
    EXPECT_LT(items[0].color.a, 1);
    const Vec3 at = Vec3(items[0].model[3]);
    EXPECT_NEAR(glm::distance(at, Vec3(5, 1, 0)), 0, 1e-4) << "the body sits on the ghost as on the bike";
    EXPECT_EQ(engine->objects().size(), objects) << "the ghost made objects in the world";
}

}  // namespace
}  // namespace bc
