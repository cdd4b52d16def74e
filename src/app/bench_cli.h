#pragma once
// `bikechase bench`: the headless throughput of a level beside bare physics, and its parts.
#include <CLI/CLI.hpp>

#include "app/bench_level.h"

namespace bc {

// Adds the subcommand, filling `options` when it is parsed.
CLI::App* addBenchCommand(CLI::App& app, bench::BenchOptions& options);
// Returns the exit code: 0, or 1 when the level cannot be run.
int runBench(const bench::BenchOptions& options);

}  // namespace bc
