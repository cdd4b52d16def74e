/*
 * Gathers a run while it is played and writes it to disk when a ride's outcome comes. After each
 * frame that ran, the waiting clicks and the changed input readings are stamped with the frame's
 * start time, the frame's length is stored and the clock moves on. While a ride is on, the bike's
 * poses are sampled too, and the level's best ride is loaded once to be drawn as a ghost. Events
 * and frame times are not cleared between rides, so a saved replay reaches back to the run's
 * start, while the poses begin again with each scene load.
 */
#include "app/replay/ride_recorder.h"

#include <iostream>

#include "app/input_script.h"
#include "app/replay/ride_summary.h"
#include "bike/BikeControl.h"
#include "engine/files/atomic_write.h"
#include "game/shared_state.h"
#include "missions/MovePlayer.h"

namespace bc {
namespace fs = std::filesystem;
namespace {

constexpr double kPoseInterval = 1.0 / 20.0;  // game seconds between the ghost's poses

}  // namespace

fs::path lastReplayPath(const fs::path& folder, int level) { return folder / ("level-" + std::to_string(level) + "-last.json"); }
fs::path bestReplayPath(const fs::path& folder, int level) { return folder / ("level-" + std::to_string(level) + "-best.json"); }

RideRecorder::RideRecorder(RecorderOptions options) : options_(std::move(options)) {
    replay_.startLevel = options_.startLevel;
    replay_.startScene = options_.startScene;
    replay_.adSeconds = options_.adSeconds;
}

RideRecorder::~RideRecorder() {
    if (!trace_) return;
    const std::string error = trace_->finish();
    if (!error.empty()) std::cerr << "bikechase: " << error << "\n";
}

std::unique_ptr<TouchControls> RideRecorder::watchInput(std::unique_ptr<TouchControls> input) {
    auto watched = std::make_unique<WatchedInput>(std::move(input));
    // The caller owns the wrapper and this is a bare pointer to it, which frameEnded uses: the
    // wrapper must live as long as frames are recorded.
    input_ = watched.get();
    return watched;
}

void RideRecorder::started(EngineLoop& engine) {
    engine_ = &engine;
    // Copied once, at the start: a replay begins at the run's first frame, so it needs the
    // settings as they stood then, not as a later ride leaves them.
    replay_.settings = rideSettings(engine.settings());
    mission_ = std::make_unique<MissionView>(engine);
    // Each load of a level's scene starts a ride (a restart too).
    engine.addSceneLoadedListener([this](const std::string&) {
        // A scene without a mission is no ride: its input is still recorded, but no poses, ghost
        // or outcome.
        riding_ = mission_->mission() != nullptr;
        replay_.poses.clear();
        nextPose_ = 0;
        ghostLevel_ = 0;
        ghost_.clear();
    });
    // The ride goes on without a trace that cannot be written.
    startTrace(engine, options_.traceFile, "bikechase", trace_);
}

void RideRecorder::pressed(const UIButton& button) {
    // Kept by object name until a frame runs. The watch button is recorded like the others,
    // besides raising its flag.
    clicks_.push_back(button.gameObject().name());
    if (button.gameObject().name() == kWatchReplayButton) watchAsked_ = true;
}

std::unique_ptr<Playback> playbackOf(const fs::path& file) {
    // The callbacks below share ownership of the replay, the script and the frame starts, so these
    // live as long as the Playback that holds the callbacks.
    auto replay = std::make_shared<const Replay>(loadReplay(file));
    auto script = std::make_shared<InputScript>(InputScript::parse(Json{{"events", replay->events}}.dump(), file.string()));
    auto starts = std::make_shared<const std::vector<double>>(replay->frameStarts());
    auto p = std::make_unique<Playback>();
    p->name = file.string();
    p->adSeconds = replay->adSeconds;
    p->dt = replay->dt;
    p->start = [replay](StartedEngine& started) {
        startLikeTheRecording(*replay, *started.engine, [&](int level) { started.startLevel(level); });
    };
    p->input = [script, starts](long frame, Engine& engine, ScriptedInput& input) {
        script->apply((*starts)[static_cast<std::size_t>(frame)], engine, input);
    };
    return p;
}

std::unique_ptr<Playback> RideRecorder::takePlayback() {
    if (!watchAsked_) return nullptr;
    // Cleared before anything can fail, so one press leads to one attempt at most.
    watchAsked_ = false;
    if (lastSaved_.empty()) return nullptr;
    try {
        return playbackOf(lastSaved_);
    } catch (const std::exception& e) {
        std::cerr << "bikechase: the ride cannot be watched again: " << e.what() << "\n";
        return nullptr;
    }
}

void RideRecorder::frameEnded(bool ran) {
    // A frame the engine did not run read nothing; its clicks come due with the next one.
    if (!ran || !engine_) return;
    // Stamped before the clock moves: it starts at 0, so with frames of 0.02 s the third frame's
    // events get a time of about 0.04.
    for (const std::string& name : clicks_) replay_.events.push_back({{"t", t_}, {"click", name}});
    clicks_.clear();
    if (input_) input_->takeEvents(t_, replay_.events);
    replay_.dt.push_back(dt_);
    t_ += dt_;
    if (!riding_) return;
    // Tried again each frame until the mission knows its level; loadGhost then sets ghostLevel_,
    // which ends the tries.
    if (const MovePlayer* m = mission_->mission(); m && ghostLevel_ == 0 && m->level() > 0) loadGhost(m->level());
    notePose();
    const std::string outcome = mission_->outcome();
    if (!outcome.empty()) {
        // Cleared first, so an outcome that stands for many frames is saved once.
        riding_ = false;
        rideEnded(outcome);
    }
}

void RideRecorder::notePose() {
    const double now = engine_->time().timeSinceLevelLoad;
    if (now < nextPose_) return;
    const BikeControl* bike = engine_->findObjectOfType<BikeControl>(false);
    if (!bike) return;
    const auto& t = bike->gameObject().transform();
    replay_.poses.push_back({static_cast<float>(now), t.position(), t.rotation()});
    // Counted from this pose, not from the planned time, so poses are never closer than 0.05 s:
    // frames of 0.02 s give poses at 0, 0.06 and 0.12.
    nextPose_ = now + kPoseInterval;
}

void RideRecorder::loadGhost(int level) {
    // Set ahead of the checks, so a missing or unreadable best ride is not looked for again in the
    // next frame.
    ghostLevel_ = level;
    const SettingsStore& store = engine_->settings();
    // Only a stored number 0 turns the ghost off; a missing key or a text value leaves it on.
    if (store.hasKey(storeKeys::GhostEnabled) && !store.getString(storeKeys::GhostEnabled) && store.getInt(storeKeys::GhostEnabled) == 0)
        return;
    const BikeControl* bike = engine_->findObjectOfType<BikeControl>(false);
    const fs::path best = bestReplayPath(options_.folder, level);
    std::error_code ec;
    if (!bike || !fs::exists(best, ec)) return;
    try {
        ghost_ = loadReplay(best).poses;
        // Kept as an id, not a pointer: addOverlay looks the bike up anew and draws nothing when
        // it is gone.
        bike_ = bike->gameObject().id();
    } catch (const std::exception& e) {
        std::cerr << "bikechase: no ghost for this ride: " << e.what() << "\n";
    }
}

void RideRecorder::addOverlay(const Engine& engine, std::vector<render::DrawItem>& items) const {
    if (!riding_ || ghost_.empty()) return;
    const GameObject* bike = engine.find(bike_);
    const auto pose = render::poseAt(ghost_, static_cast<float>(engine.time().timeSinceLevelLoad));
    // The mission's arrow rides on the bike; the ghost has no checkpoint to point at.
    const MovePlayer* mission = mission_->mission();
    const ObjectId arrow = mission && mission->arrow ? mission->arrow->id() : 0;
    if (bike && pose) render::addGhostItems(*bike, *pose, arrow, items);
}

void RideRecorder::rideEnded(const std::string& outcome) {
    const MovePlayer* mission = mission_->mission();
    if (!mission) return;
    replay_.level = mission->level();
    replay_.ride = rideSummary(*engine_, outcome, static_cast<long>(replay_.dt.size()), t_);
    try {
        fs::create_directories(options_.folder);
        // What a copy of the game killed while writing left of this level's replays.
        const std::string prefix = "level-" + std::to_string(replay_.level) + "-";
        // The dash that ends the prefix keeps level 1 from matching files of level 12.
        for (const auto& entry : fs::directory_iterator(options_.folder))
            if (isLeftoverTempFile(entry.path()) && entry.path().filename().string().rfind(prefix, 0) == 0)
                fs::remove(entry.path());
        lastSaved_ = lastReplayPath(options_.folder, replay_.level);
        saveReplay(lastSaved_, replay_);
        // The best ride is a copy of its own, since the level's next ride overwrites the last one.
        if (outcome == "complete" && mission->newBest()) saveReplay(bestReplayPath(options_.folder, replay_.level), replay_);
    } catch (const std::exception& e) {
        std::cerr << "bikechase: the ride's replay was not kept: " << e.what() << "\n";
    }
}

}  // namespace bc
