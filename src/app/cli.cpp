/*
 * Turns the command line into a single run: the options are bound to local structs, the parse
 * fills them, the asset folder is set, and control then goes to the benchmark, a replay, a
 * headless run or the window. The order matters, since the asset folder may come from a parsed
 * option and must be known before a command starts. A command line that does not parse, or an
 * asset folder that is not found, ends with exit 2, while an exception that escapes a command ends
 * with exit 1.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <functional>
#include <iostream>

#include "app/autopilot/autopilot.h"
#include "app/bench_cli.h"
#include "app/replay/ride_recorder.h"
#include "app/register_all.h"
#include "app/sim.h"
#include "app/version.h"
#include "engine/assets/asset_dir.h"
#include "engine/assets/text_file.h"
#include "engine/settings/sqlite_settings.h"
#include "game/shared_state.h"
#ifdef BC_HAVE_WINDOW
#include "frontends/window/bound_actions.h"
#include "frontends/window/window_cli.h"
#endif

namespace bc {
namespace {

// CLI11's number checks let NaN through (and print DBL_MAX as the bound); this one says what it
// wants and refuses NaN and infinity, which would turn into a frame count beyond a long.
CLI::Validator secondsCheck(double low, bool lowIncluded, double high, const std::string& wanted) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            // Counts the characters std::stod consumed, so that trailing text is refused: "5s"
            // parses as 5 but leaves used at 1 against a size of 2.
            std::size_t used = 0;
            double v = 0;
            try {
                v = std::stod(text, &used);
            } catch (const std::exception&) {
                // A failed conversion leaves used at 0, which no non-empty text matches. Empty
                // text does match, with v still 0, so it is the lower bound that turns it away.
                used = 0;
            }
            // NaN fails every comparison and infinity fails v <= high, so neither needs a test of
            // its own.
            const bool ok = used == text.size() && (lowIncluded ? v >= low : v > low) && v <= high;
            return ok ? std::string() : "expected " + wanted + ", found '" + text + "'";
        },
        wanted);
}

// The last stop for an exception: each command reports its own bad input (exit 2); anything that
// still escapes ends the run with one line and exit 1 instead of an abort.
int guarded(const char* who, const std::function<int()>& run) {
    try {
        return run();
    } catch (const std::exception& e) {
        std::cerr << who << ": the run failed: " << e.what() << "\n";
    } catch (...) {
        std::cerr << who << ": the run failed with an unknown error\n";
    }
    return 1;
}

}  // namespace

// CLI11 holds references to the locals below and writes to them during the parse, so they must
// outlive it, and a value read earlier is only the default.
int runCommandLine(int argc, char** argv) {
    CLI::App app{"bikechase: a motorbike chase game"};
    app.require_subcommand(0, 1);
    std::string assets;
    // The text is built when the flag is met in the parse, before useAssetDir has run.
    app.set_version_flag("--version", [&] { return versionText(); }, "Print the version and the asset folder, then exit");

#ifdef BC_HAVE_WINDOW
    WindowOptions window;
    window.title = "Bike Chase";
    window.scene = sceneNames::MainMenu;
    addWindowOptions(app, window);
    bool windowAutopilot = false;
    app.add_flag("--autopilot", windowAutopilot, "Let the autopilot ride (through the same controls a player uses)");
    std::string windowTrace;
    app.add_option("--trace", windowTrace, "Write a JSON Lines trace, one line per physics step");
    Autopilot windowPilot;
    window.game = gameEntry();
    bool bindingsTable = false;
    app.add_flag("--bindings-table", bindingsTable, "Print the default key and controller bindings as a markdown table");
#endif

    SimOptions sim;
    auto* simCmd = app.add_subcommand("sim", "Run a scene headless on a simulated clock");
    auto* sceneOpt = simCmd->add_option("--scene", sim.scene, "A scene file to run")->check(CLI::ExistingFile);
    auto* levelOpt = simCmd->add_option("--level", sim.level, "Play this level: writes LevelNumber and loads Game Play");
    sceneOpt->excludes(levelOpt);
    simCmd->add_option("--data-dir", sim.dataDir, "Folder of the settings store");
    simCmd->add_flag("--memory-settings", sim.memorySettings, "Keep settings in memory only");
    // The option is kept so that its count can later tell a typed --seconds from the default.
    auto* secondsOpt = simCmd->add_option("--seconds", sim.seconds, "Simulated real seconds to run (60, or 600 with --until outcome)")
                           ->check(secondsCheck(0, false, 1e7, "seconds above 0, at most 1e7"));
    simCmd->add_option("--frame-dt", sim.frameDt, "Frame time in seconds (1/60 unless set)")->check(secondsCheck(1e-4, true, 1.0 / 3.0, "seconds from 0.0001 to 0.333"));
    std::string until;
    auto* untilOpt = simCmd->add_option("--until", until, "Stop early: 'outcome' stops at the level's outcome")->check(CLI::IsMember({"outcome"}));
    auto* inputOpt = simCmd->add_option("--input", sim.inputFile, "An input script (JSON)")->check(CLI::ExistingFile);
    simCmd->add_option("--trace", sim.traceFile, "Write a JSON Lines trace, one line per physics step");
    auto* autopilotOpt = simCmd->add_flag("--autopilot", sim.autopilot, "Let the autopilot ride");
    // A recorded ride takes the place of a scene, a level, a script and the autopilot; CLI11
    // applies each exclusion in both directions.
    simCmd->add_option("--replay", sim.replayFile, "Play a recorded ride (a file of the replays folder)")
        ->check(CLI::ExistingFile)
        ->excludes(sceneOpt)
        ->excludes(levelOpt)
        ->excludes(inputOpt)
        ->excludes(autopilotOpt)
        ->excludes(untilOpt);

    bench::BenchOptions benchOptions;
    auto* benchCmd = addBenchCommand(app, benchOptions);
    // One string serves all three, so --assets works both before and after the command's name.
    for (CLI::App* command : {&app, simCmd, benchCmd})
        command->add_option("--assets", assets, std::string("The game's asset folder (else $") + kAssetDirVariable +
                                                    ", else share/bikechase beside the binary's folder)");

    // Help and version requests are ParseErrors too, so they must be caught first or they would
    // end with exit 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Prints the message; CLI11's own exit code is dropped in favour of 2.
        app.exit(e);
        return 2;
    }
    try {
        useAssetDir(findAssetDir(assets));
    } catch (const FileError& e) {
        std::cerr << "bikechase: " << e.what() << "\n";
        return 2;
    }

    if (*benchCmd) return guarded("bikechase bench", [&] { return runBench(benchOptions); });
    if (*simCmd) {
        // Tested before the check below, because a replay needs neither a scene nor a level.
        if (!sim.replayFile.empty()) return guarded("bikechase sim", [&] { return runReplay(sim); });
        if (sim.scene.empty() && !sim.level) {
            std::cerr << "bikechase sim: give --scene FILE, --level N or --replay FILE\n";
            return 2;
        }
        // With --until outcome alone the limit becomes 600 seconds; adding --seconds 60 keeps it
        // at 60.
        sim.untilOutcome = until == "outcome";
        // A run that stops at the outcome should not stop before it by default.
        if (sim.untilOutcome && secondsOpt->count() == 0) sim.seconds = 600;
        return guarded("bikechase sim", [&] { return runSim(sim); });
    }
#ifdef BC_HAVE_WINDOW
    if (bindingsTable) {
        std::cout << bindingsMarkdown(window.game.controls.bindings);
        return 0;
    }
    if (windowAutopilot) window.pilot = &windowPilot;
    // Every ride is recorded, unless nothing of the run is to be kept.
    std::unique_ptr<RideRecorder> recorder;
    if (!window.memorySettings && window.sceneFile.empty()) {
        const std::filesystem::path data = window.dataDir.empty() ? defaultDataDir() : std::filesystem::path(window.dataDir);
        // With --level 3 the recorder gets 3 and an empty scene name; without a level it gets 0
        // and the scene's name.
        recorder = std::make_unique<RideRecorder>(RecorderOptions{
            replayFolder(data), window.level.value_or(0), window.level ? std::string() : window.scene,
            window.adSeconds, windowTrace});
        // The window only borrows the recorder and the pilot, so both are locals of this function
        // and outlive runWindowed.
        window.observer = recorder.get();
    }
    return guarded("bikechase", [&] { return runWindowed(window); });
#else
    // Reached only when neither command was given, so sim and bench work in this build as well.
    std::cerr << "bikechase: this build has no window; play headless with `bikechase sim --help`\n";
    return 1;
#endif
}

}  // namespace bc
