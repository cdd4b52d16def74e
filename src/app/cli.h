#pragma once
namespace bc {
// The `bikechase` command line: no command opens the game in a window; `sim` runs headless;
// `bench` prints the headless throughput. Returns the exit code.
int runCommandLine(int argc, char** argv);
}  // namespace bc
