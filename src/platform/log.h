#pragma once
// The engine's debug log: a sink that keeps its lines so tests and traces can read them.
#include <string>
#include <vector>

namespace bc {

struct LogLine {
    std::string text;
    bool error = false;
};

class DebugLog {
public:
    void log(std::string text) { lines_.push_back({std::move(text), false}); }
    void error(std::string text) { lines_.push_back({std::move(text), true}); }
    const std::vector<LogLine>& lines() const { return lines_; }
    // Lines written since the given count; lets a trace take only the new ones.
    std::size_t size() const { return lines_.size(); }
    bool contains(const std::string& text) const {
        for (auto& l : lines_) if (l.text == text) return true;
        return false;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

}  // namespace bc
