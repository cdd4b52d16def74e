#pragma once
// `bikechase sim`: runs a scene headless on a simulated clock.
#include <optional>
#include <string>

#include "platform/reflect.h"

namespace bc {

struct SimOptions {
    std::string scene;          // a scene file, or
    std::optional<int> level;   // writes "LevelNumber" = N and loads "Game Play"
    std::string dataDir;        // the settings store's folder; empty: the user's data folder
    bool memorySettings = false;  // keep settings in memory only
    double seconds = 60;        // simulated real time
    double frameDt = 1.0 / 60.0;
    bool untilOutcome = false;
    std::string inputFile;
    std::string traceFile;
    bool autopilot = false;
    std::string replayFile;     // plays this recorded ride instead (scene, level, input unused)
};

// Returns the process exit code: 0 done, 2 bad input (script, scene, options), 1 other failure
// (a trace or the summary that could not be written, after the run has gone on to its end).
// Writes the summary line to standard output and messages to standard error.
int runSim(const SimOptions& options);
// `sim --replay FILE`: plays the ride on settings in memory, as it was recorded; exits 1 when the
// ride's summary comes out other than the recorded one.
int runReplay(const SimOptions& options);

// Prints the run's summary line, then says what failed: 0, or 1 when the summary or the trace
// could not be written.
int reportRun(const Json& summary, const std::string& traceError);

}  // namespace bc
