#pragma once
// Records every ride of a level in the window: from the run's start, each frame's time, the
// input the game read and the scene buttons pressed, until the ride's outcome; then keeps it in
// the replays folder as the level's last ride, and as its best when it set a new best time.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_view.h"
#include "app/replay/replay_file.h"
#include "app/replay/watched_input.h"
#include "app/trace.h"
#include "frontends/run_observer.h"

namespace bc {

struct RecorderOptions {
    std::filesystem::path folder;  // where the replays are kept
    int startLevel = 0;            // > 0: the run starts this level ...
    std::string startScene;        // ... else loads this scene
    double adSeconds = -1;         // how long a simulated full-screen ad stays up; < 0: as configured
    std::string traceFile;         // also writes the run's trace here, when set
};

// A recorded ride to watch again in the window. Throws ReplayError (or FileError) naming the file.
std::unique_ptr<Playback> playbackOf(const std::filesystem::path& file);

// The replays folder of a data folder.
inline std::filesystem::path replayFolder(const std::filesystem::path& dataDir) { return dataDir / "replays"; }
// The replays of a level in `folder`.
std::filesystem::path lastReplayPath(const std::filesystem::path& folder, int level);
std::filesystem::path bestReplayPath(const std::filesystem::path& folder, int level);

class RideRecorder : public RunObserver {
public:
    explicit RideRecorder(RecorderOptions options);
    ~RideRecorder() override;

    std::unique_ptr<TouchControls> watchInput(std::unique_ptr<TouchControls> input) override;
    void started(EngineLoop& engine) override;
    void frameBegins(float dt) override { dt_ = dt; }
    void pressed(const UIButton& button) override;
    void frameEnded(bool ran) override;
    void addOverlay(const Engine& engine, std::vector<render::DrawItem>& items) const override;
    std::unique_ptr<Playback> takePlayback() override;

private:
    void rideEnded(const std::string& outcome);
    void notePose();
    // The poses of the level's best ride, for the ghost, once its level is known.
    void loadGhost(int level);

    RecorderOptions options_;
    EngineLoop* engine_ = nullptr;
    WatchedInput* input_ = nullptr;
    std::unique_ptr<MissionView> mission_;
    std::unique_ptr<TraceWriter> trace_;
    Replay replay_;
    std::vector<std::string> clicks_;  // pressed since the last frame that ran
    float dt_ = 0;
    double t_ = 0;          // when the coming frame starts
    bool riding_ = false;   // a level's ride is on: its outcome has not come yet
    double nextPose_ = 0;   // the ride's game time of the next pose kept
    int ghostLevel_ = 0;    // the level whose best ride the ghost rides; 0: not looked up yet
    std::vector<GhostPose> ghost_;
    ObjectId bike_ = 0;     // the player's bike, whose meshes the ghost wears
    std::filesystem::path lastSaved_;  // the replay of the last ride that ended
    bool watchAsked_ = false;
};

}  // namespace bc
