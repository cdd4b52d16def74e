#include "app/trace.h"

#include <stdexcept>

#include "app/game_state_view.h"
#include "platform/settings.h"

namespace bc {

TraceWriter::TraceWriter(Engine& engine, const std::string& path) : engine_(engine), path_(path) {
    out_ = std::fopen(path.c_str(), "wb");
    if (!out_) throw std::runtime_error(path + ": cannot write the trace file");
}

TraceWriter::~TraceWriter() {
    if (out_) std::fclose(out_);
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

void TraceWriter::writeStep() {
    Json j;
    j["step"] = step_++;
    j.update(traceState(engine_));
    Json log = Json::array();
    const auto& lines = engine_.log().lines();
    for (std::size_t i = logSeen_; i < lines.size(); ++i) log.push_back(lines[i].text);
    logSeen_ = lines.size();
    j["log"] = std::move(log);
    const std::string s = j.dump();
    if (std::fwrite(s.data(), 1, s.size(), out_) != s.size() || std::fputc('\n', out_) == EOF)
        throw std::runtime_error(path_ + ": writing the trace failed");
}

}  // namespace bc
