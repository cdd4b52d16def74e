#include <benchmark/benchmark.h>

// One benchmark program for the whole project; each bench/*.cpp adds its cases.
BENCHMARK_MAIN();
