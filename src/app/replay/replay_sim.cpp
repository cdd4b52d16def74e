/*
 * Plays a recorded ride through a headless game and checks that it ends as it did when it was
 * recorded. The recording's events become an input script, its frame times drive the loop one by
 * one, and the summary of the run is compared with the stored one. A recording or trace that
 * cannot be used gives 2, a game that cannot be set up or a different ending gives 1.
 */
#include <iostream>
#include <memory>

#include "app/input_script.h"
#include "app/mission_view.h"
#include "app/register_all.h"
#include "app/replay/replay_file.h"
#include "app/replay/ride_summary.h"
#include "app/sim.h"
#include "app/trace.h"
#include "frontends/headless/headless_game.h"

namespace bc {

int runReplay(const SimOptions& o) {
    auto say = [](const std::string& what) { std::cerr << "bikechase sim: " << what << "\n"; };
    Replay replay;
    InputScript script;
    try {
        replay = loadReplay(o.replayFile);
        script = InputScript::parse(Json{{"events", replay.events}}.dump(), o.replayFile);
    } catch (const std::exception& e) {
        say(e.what());
        return 2;
    }

    // The ride's settings, in memory: watching a ride again saves no progress.
    std::unique_ptr<HeadlessGame> game;
    try {
        game = std::make_unique<HeadlessGame>(gameEntry(), StartOptions{"", true}, replay.adSeconds);
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
    EngineLoop& engine = game->engine();
    FrameLoop& loop = game->loop();
    std::unique_ptr<TraceWriter> trace;
    if (!startTrace(engine, o.traceFile, "bikechase sim", trace)) return 2;
    const std::vector<double> starts = replay.frameStarts();
    // Input is applied by the recorded clock: the loop's frame count picks the frame's start time,
    // so there must be one start for each frame time played.
    loop.setInput([&](float) { script.apply(starts[static_cast<std::size_t>(loop.frames())], engine, game->input()); });
    const MissionView mission(engine);

    try {
        startLikeTheRecording(replay, engine, [&](int level) { game->startLevel(level); });
        for (float dt : replay.dt) loop.frame(dt);
    } catch (const std::exception& e) {
        // A scene, an object or a button the recording names that the game no longer has.
        say(o.replayFile + ": the ride cannot be played: " + e.what());
        return 2;
    }
    const std::string traceError = trace ? trace->finish() : std::string();
    // The last start is when the last frame began, so its own length is added: frames of 0.02,
    // 0.02 and 0.03 start at 0, 0.02 and 0.04 and end at 0.07.
    const double seconds = starts.empty() ? 0 : starts.back() + replay.dt.back();
    const Json summary = rideSummary(engine, mission.outcome(), loop.frames(), seconds);
    if (const int failed = reportRun(summary, traceError)) return failed;
    // The comparison has no tolerance: a bike position or a physics step count that differs at all
    // fails the run.
    if (summary != replay.ride) {
        say(o.replayFile + ": the ride came out otherwise than recorded: " + dumpLine(replay.ride));
        return 1;
    }
    return 0;
}

}  // namespace bc
