#pragma once
// The run's trace: JSON Lines, one line per physics step, written after the step's simulation.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/reflect.h"

namespace bc {

class EngineLoop;

class TraceWriter {
public:
    // Throws std::runtime_error when the file cannot be opened for writing.
    TraceWriter(Engine& engine, const std::string& path);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Never throws: a failed write closes the file and is kept for finish(), so that the run
    // (and the progress it saves) goes on to its end without the trace.
    void writeStep();
    // Flushes and closes the file. Returns the first failure, naming the file; empty when every
    // line was written.
    std::string finish();

private:
    void fail(const char* what, int err);
    Engine& engine_;
    std::FILE* out_ = nullptr;
    std::string path_;
    std::string error_;
    long step_ = 0;
    std::size_t logSeen_ = 0;
};

// Into `trace`, a trace of `engine` written to `path` after each physics step; none when `path`
// is empty. A file that cannot be opened is told on standard error after `who` ("bikechase sim"),
// and false returned.
bool startTrace(EngineLoop& engine, const std::string& path, const char* who, std::unique_ptr<TraceWriter>& trace);

// The state a trace line holds besides the step counters; also used by the run summary.
Json traceState(Engine& engine);

// One JSON line; text that is not valid UTF-8 (a settings value, a log line) is written with
// replacement characters instead of failing.
std::string dumpLine(const Json& j);

}  // namespace bc
