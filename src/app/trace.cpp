/*
 * Writes the engine's state after each physics step as one line of JSON. startTrace opens the file
 * and hangs writeStep on the engine's step hook; finish closes the file and hands back the first
 * error. A null out_ marks the file as closed or failed, and from then on writeStep only counts
 * steps.
 */
#include "app/trace.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "app/game_state_view.h"
#include "engine/core/engine_loop.h"
#include "platform/settings.h"

namespace bc {

TraceWriter::TraceWriter(Engine& engine, const std::string& path) : engine_(engine), path_(path) {
    out_ = std::fopen(path.c_str(), "wb");
    if (!out_) throw std::runtime_error(path + ": cannot write the trace file");
}

TraceWriter::~TraceWriter() {
    if (out_) std::fclose(out_);
}

bool startTrace(EngineLoop& engine, const std::string& path, const char* who, std::unique_ptr<TraceWriter>& trace) {
    if (path.empty()) return true;
    try {
        trace = std::make_unique<TraceWriter>(engine, path);
    } catch (const std::exception& e) {
        std::cerr << who << ": " << e.what() << "\n";
        return false;
    }
    TraceWriter* writer = trace.get();
    // The hook keeps a bare pointer, so the writer that `trace` owns must outlive the engine's
    // last step.
    engine.setAfterPhysicsStep([writer] { writer->writeStep(); });
    return true;
}

Json traceState(Engine& engine) {
    Json j;
    j["scene"] = engine.sceneName();
    j["t"] = engine.time().timeSinceLevelLoad;
    j["real"] = engine.time().realtimeSinceStartup;
    j["timeScale"] = engine.timeScale();
    j["volume"] = engine.volume();
    addGameState(engine, j);
    return j;
}

std::string dumpLine(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

void TraceWriter::fail(const char* what, int err) {
    // Only the first error is kept. finish() calls this with out_ already null, so the close below
    // is conditional.
    if (error_.empty()) error_ = path_ + ": " + what + ": " + std::strerror(err);
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void TraceWriter::writeStep() {
    const long step = step_++;
    if (!out_) return;
    Json j;
    j["step"] = step;
    j.update(traceState(engine_));
    Json log = Json::array();
    const auto& lines = engine_.log().lines();
    // Takes only the lines added since the last written step: with logSeen_ at 3 and 5 lines,
    // those are indexes 3 and 4.
    for (std::size_t i = logSeen_; i < lines.size(); ++i) log.push_back({{"text", lines[i].text}, {"error", lines[i].error}});
    logSeen_ = lines.size();
    j["log"] = std::move(log);
    const std::string s = dumpLine(j) + '\n';
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) fail("writing the trace failed", errno);
}

std::string TraceWriter::finish() {
    if (out_) {
        errno = 0;
        const bool flushed = std::fflush(out_) == 0;
        // Saved at once, since fclose may change errno; a flush error is reported ahead of a close
        // error.
        const int flushErr = errno;
        errno = 0;
        const bool closed = std::fclose(out_) == 0;
        const int closeErr = errno;
        out_ = nullptr;
        if (!flushed) fail("writing the trace failed", flushErr);
        else if (!closed) fail("closing the trace failed", closeErr);
    }
    return error_;
}

}  // namespace bc
