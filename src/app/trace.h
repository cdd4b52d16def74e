#pragma once
// The run's trace: JSON Lines, one line per physics step, written after the step's simulation.
#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/reflect.h"

namespace bc {

class TraceWriter {
public:
    // Throws std::runtime_error when the file cannot be written.
    TraceWriter(Engine& engine, const std::string& path);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void writeStep();

private:
    Engine& engine_;
    std::FILE* out_ = nullptr;
    std::string path_;
    long step_ = 0;
    std::size_t logSeen_ = 0;
};

// The state a trace line holds besides the step counters; also used by the run summary.
Json traceState(Engine& engine);

}  // namespace bc
