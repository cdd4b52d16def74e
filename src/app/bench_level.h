#pragma once
// What the throughput benchmarks measure: a level of "Game Play" run headless with the bike,
// its pursuers and the autopilot riding, and the same bodies and agents in a bare Bullet world
// and a bare crowd with nothing of the game around them. Shared by `bikechase bench` and
// bench/sim_bench.cpp.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "frontends/headless/headless_game.h"
#include "app/ride_feel.h"

class btCollisionShape;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
struct btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btRigidBody;

namespace bc::bench {

using Clock = std::chrono::steady_clock;
inline double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The first component of the registered type `typeName` in the scene, or null.
Component* findComponent(Engine& engine, const std::string& typeName);
std::vector<Component*> findComponents(Engine& engine, const std::string& typeName);

// A level in play: settings in memory, "LevelNumber" = level, "Game Play" loaded, the autopilot
// riding. Each frame is 1/60 s; the autopilot's part and the engine's are timed apart, since the
// autopilot stands in for the player and is no part of the game.
class LevelRun {
public:
    static constexpr float kFrameDt = 1.0f / 60.0f;

    // `pursuers` police cars in every "Game Play" it loads; fewer than the scene has leaves the scene's.
    explicit LevelRun(int level, int pursuers = 0);
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // The autopilot's look and controls, then the engine's frame; frame() is the two in turn.
    void pilot();
    void step();
    void frame() { pilot(); step(); }
    // Runs frames until `seconds` of simulated real time have passed.
    void run(double seconds);

    EngineLoop& engine() { return game_.engine(); }
    int level() const { return level_; }
    // Of the last frame: seconds in engine.frame and in the autopilot.
    double lastEngineSeconds() const { return engine_; }
    double lastAutopilotSeconds() const { return pilot_; }
    // Scene loads since this run began (level end, restart); frames with one are no steady play.
    int sceneLoads() const { return loads_; }
    double lastSceneLoadSeconds() const { return loadSeconds_; }

private:
    HeadlessGame game_;
    Autopilot autopilot_;
    int level_;
    int pursuers_;
    double engine_ = 0, pilot_ = 0, loadSeconds_ = 0;
    int loads_ = 0;
};

// The bodies of a running level copied into a Bullet world of their own: every static collider,
// trigger volume and body, sharing the level's collision shapes. Each step does what the physics
// would see from the game at the least: two suspension ray casts from the bike's wheel mounts
// with spring and damper forces and a drive force, and the police cars' colliders moved
// towards the bike at their agents' speed. Valid while `source` lives and runs no frame: a
// frame may rebuild the shapes this world borrows.
class BareWorld {
public:
    explicit BareWorld(LevelRun& source);
    ~BareWorld();
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    static constexpr float kStep = 0.02f;
    void step();
    std::size_t objectCount() const;
    std::size_t carCount() const { return cars_.size(); }

private:
    struct Mount {
        float x, y, z;  // in the body's centre-of-mass frame
        float reach, spring, damper, compression;
    };
    struct Car {
        btCollisionObject* object;
        float speed;
    };

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    btRigidBody* bike_ = nullptr;
    std::vector<Mount> mounts_;
    std::vector<Car> cars_;
};

// What `bikechase bench` prints, measured on one level.
struct BenchOptions {
    int level = 16;          // ten checkpoints: the longest ride
    int pursuers = 3;        // police cars; more than the scene's are copies of its first
    double seconds = 90;     // simulated seconds of play measured after the warm-up, or to the outcome
    double warmup = 6;       // the pursuers hold still for the first 5 seconds
    int loads = 5;           // scene loads timed
    int runs = 5;            // timed rides; each figure is the median of its own
    bool json = false;
    bool rideOnly = false;   // only how the bike rides on the test track
};

// One timed ride, and the libraries' own work on the same bodies and agents.
struct RideRun {
    long frames = 0, steps = 0;      // steady frames and their physics steps
    double engineSeconds = 0;        // real seconds in engine.frame over the steady frames
    double autopilotSeconds = 0;
    double bulletSeconds = 0;        // the bare Bullet world, the same number of steps
    double crowdSeconds = 0;         // the bare crowd, the same frames
    long crowdFrames = 0;

    double simulated() const { return static_cast<double>(frames) / 60.0; }
    double realTimeFactor() const { return engineSeconds > 0 ? simulated() / engineSeconds : 0; }
    double realTimeFactorWithAutopilot() const {
        return engineSeconds + autopilotSeconds > 0 ? simulated() / (engineSeconds + autopilotSeconds) : 0;
    }
    double bulletRealTimeFactor() const { return bulletSeconds > 0 ? static_cast<double>(steps) * 0.02 / bulletSeconds : 0; }
    double crowdUsPerFrame() const { return crowdFrames ? crowdSeconds * 1e6 / static_cast<double>(crowdFrames) : 0; }
    double bulletUsPerFrame() const { return bulletRealTimeFactor() > 0 ? 1e6 / 60.0 / bulletRealTimeFactor() : 0; }
    // Bullet and the crowd together: real seconds per simulated second added up.
    double libraryRealTimeFactor() const {
        const double perSecond = (bulletRealTimeFactor() > 0 ? 1 / bulletRealTimeFactor() : 0) + crowdUsPerFrame() * 60e-6;
        return perSecond > 0 ? 1 / perSecond : 0;
    }
    // The game's frame over the libraries' work: 1.3 is 30 % more.
    double gameOverLibraries() const { return realTimeFactor() > 0 ? libraryRealTimeFactor() / realTimeFactor() : 0; }
    double frameMeanUs() const { return frames ? engineSeconds * 1e6 / static_cast<double>(frames) : 0; }
    double autopilotUsPerFrame() const { return frames ? autopilotSeconds * 1e6 / static_cast<double>(frames) : 0; }
};

// The figures are medians over the runs, each taken on its own.
struct BenchReport {
    int level = 0, pursuers = 0, runs = 0;
    double sceneLoadMs = 0;          // median of `loads`
    double simulated = 0;            // seconds of play measured, of one run
    long steadyFrames = 0, steps = 0;
    double realTimeFactor = 0, realTimeFactorWithAutopilot = 0;
    double bulletBaselineRealTimeFactor = 0, crowdBaselineUs = 0, bulletBaselineUs = 0;
    double libraryBaselineRealTimeFactor = 0, gameOverLibraries = 0;
    double autopilotUsPerFrame = 0;
    double frameMeanUs = 0;          // the median of the runs' means
    double frameP50Us = 0, frameP99Us = 0, frameMaxUs = 0;  // over every run's frames
    double driveStepUs = 0, checkpointStepUs = 0, pursuerStepUs = 0, crowdUpdateUs = 0;
    ride::RideFeel ride;             // how the bike rides on the test track

    // The frame less the libraries' work on it.
    double gameOwnUs() const { return frameMeanUs - bulletBaselineUs - crowdBaselineUs; }
};

// One timed ride of `options`: the game's frames from the warm-up to the outcome, then the bare
// Bullet world and the bare crowd over the same steps and frames. `frameUs` gets each frame's time.
RideRun timeRide(const BenchOptions& options, std::vector<double>* frameUs = nullptr);
BenchReport measure(const BenchOptions& options);
// Prints the report as a table, or as one JSON line.
void print(const BenchReport& report, bool json);

}  // namespace bc::bench
