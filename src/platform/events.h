#pragma once
// Event lists: what an on-screen button or a reward runs. Each entry names an object, a
// component type and one of its public operations, with an optional argument; code may add
// listeners too.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/object.h"

namespace bc {

using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

struct EventCall {
    ObjectId target = 0;   // the object; looked up when run, so a destroyed one is skipped
    std::string component; // registered component type name
    std::string op;        // operation name
    OpArg arg;
};

class EventList {
public:
    std::vector<EventCall> calls;
    void addListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    // Runs the scene's calls, then the listeners added by code.
    void invoke(Engine& engine) const;
    bool empty() const { return calls.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace bc
