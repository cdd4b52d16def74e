/*
 * Takes one headless run from its options to an exit code. runSim loads the input script, builds
 * the game, attaches the trace, the script and the autopilot, and only then loads the level or
 * scene, so that all three are in place before the first frame. The loop runs to its frame limit
 * or, if asked, to the first outcome. The summary then goes through reportRun, where a failed
 * write of the summary or the trace turns the result into 1.
 */
#include "app/sim.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>

#include "app/autopilot/autopilot.h"
#include "app/input_script.h"
#include "app/mission_view.h"
#include "app/replay/ride_summary.h"
#include "app/register_all.h"
#include "app/trace.h"
#include "frontends/headless/headless_game.h"
#include "platform/reflect.h"

namespace bc {

int runSim(const SimOptions& o) {
    InputScript script;
    if (!o.inputFile.empty()) {
        try {
            script = InputScript::load(o.inputFile);
        } catch (const std::exception& e) {
            std::cerr << "bikechase sim: " << e.what() << "\n";
            return 2;
        }
    }

    std::unique_ptr<HeadlessGame> game;
    try {
        game = std::make_unique<HeadlessGame>(gameEntry(), StartOptions{o.dataDir, o.memorySettings});
    } catch (const std::exception& e) {
        std::cerr << "bikechase sim: " << e.what() << "\n";
        return 1;
    }
    for (auto& w : game->warnings()) std::cerr << "bikechase sim: " << w << "\n";
    EngineLoop& engine = game->engine();
    FrameLoop& loop = game->loop();

    std::unique_ptr<TraceWriter> trace;
    if (!startTrace(engine, o.traceFile, "bikechase sim", trace)) return 2;
    // Script time is the frame count times frameDt, not a wall clock: a count of 90 at 1/60 gives
    // 1.5 s. The lambda refers to locals, which outlive loop.run.
    loop.setInput([&](float) { script.apply(static_cast<double>(loop.frames()) * o.frameDt, engine, game->input()); });
    const MissionView mission(engine);
    Autopilot autopilot;
    if (o.autopilot) game->ride(autopilot);

    try {
        if (o.level) game->startLevel(*o.level);
        else engine.loadSceneFile(o.scene);
    } catch (const SceneError& e) {
        std::cerr << "bikechase sim: " << e.what() << "\n";
        return 2;
    }

    // A part frame is rounded up, 1.01 s at 1/60 giving 61 frames; the 1e-9 keeps a quotient a
    // hair above 3600 from adding one more.
    const long frames = static_cast<long>(std::ceil(o.seconds / o.frameDt - 1e-9));
    std::string outcome;
    long f = 0;
    try {
        std::function<bool()> stop;
        // The test also stores the outcome it finds, so a run stopped by it is not asked again
        // below.
        if (o.untilOutcome) stop = [&] { return !(outcome = mission.outcome()).empty(); };
        f = loop.run(frames, static_cast<float>(o.frameDt), stop);
    } catch (const SceneError& e) {
        std::cerr << "bikechase sim: " << e.what() << "\n";
        return 2;
    } catch (const std::runtime_error& e) {
        // Input scripts name objects and operations of the running scene.
        std::cerr << "bikechase sim: " << e.what() << "\n";
        return 2;
    }
    if (outcome.empty()) outcome = mission.outcome();
    // A failed trace does not stop the run: the level's outcome and unlock are saved all the same.
    const std::string traceError = trace ? trace->finish() : std::string();

    return reportRun(runSummary(engine, outcome, f, static_cast<double>(f) * o.frameDt), traceError);
}

int reportRun(const Json& summary, const std::string& traceError) {
    std::cout << dumpLine(summary) << std::endl;
    // The endl above has flushed, so a failed write already shows in the stream's state.
    if (!std::cout) {
        std::cerr << "bikechase sim: standard output: writing the summary failed\n";
        return 1;
    }
    if (!traceError.empty()) {
        std::cerr << "bikechase sim: " << traceError << "\n";
        return 1;
    }
    return 0;
}

}  // namespace bc
