/*
 * Binds the benchmark's options to the command line and runs the measurement they ask for. Parsing
 * writes straight into the caller's options, so these must outlive it, and values outside the
 * ranges are refused there, before runBench starts.
 */
#include "app/bench_cli.h"

#include <iostream>

#include "platform/reflect.h"

namespace bc {

CLI::App* addBenchCommand(CLI::App& app, bench::BenchOptions& o) {
    auto* cmd = app.add_subcommand("bench", "Print the headless throughput of a level beside bare physics and a bare crowd");
    cmd->add_option("--level", o.level, "The level to ride (16 unless set)")->check(CLI::Range(1, 16));
    cmd->add_option("--pursuers", o.pursuers, "Police cars in the chase, copies of the scene's placed on the mesh (3 unless set)")->check(CLI::Range(3, 60));
    cmd->add_option("--runs", o.runs, "Timed rides; each figure is the median of its own (5 unless set)")->check(CLI::Range(1, 50));
    cmd->add_option("--seconds", o.seconds, "Simulated seconds of play to measure, at most to the level's outcome (90 unless set)")->check(CLI::Range(1.0, 3600.0));
    cmd->add_option("--loads", o.loads, "Scene loads to time (5 unless set)")->check(CLI::Range(1, 100));
    cmd->add_flag("--json", o.json, "Print one JSON line instead of the table");
    cmd->add_flag("--ride", o.rideOnly, "Only measure how the bike rides on the test track");
    return cmd;
}

int runBench(const bench::BenchOptions& o) {
    try {
        // The ride measurement alone starts no level here, so the level, run and load options have
        // no effect on it.
        if (o.rideOnly) {
            const ride::RideFeel r = ride::measure();
            std::cout << (o.json ? ride::toJson(r) + "\n" : ride::toTable(r));
        } else {
            bench::print(bench::measure(o), o.json);
        }
        return 0;
    } catch (const SceneError& e) {
        // Errors go to the error stream, so standard output carries only results for whoever reads
        // the JSON.
        std::cerr << "bikechase bench: " << e.what() << "\n";
    } catch (const std::runtime_error& e) {
        std::cerr << "bikechase bench: " << e.what() << "\n";
    }
    // Reached only after one of the exceptions above; other kinds pass on to the caller.
    return 1;
}

}  // namespace bc
