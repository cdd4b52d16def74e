#include "platform/events.h"

#include "platform/engine.h"
#include "platform/reflect.h"

namespace bc {

namespace {
// A list that calls itself, directly or through other lists (a button whose onClick presses
// it), would run until the stack overflows; stop it with an error naming the call instead.
constexpr int kMaxNesting = 32;
int nesting = 0;
struct Nested {
    Nested() { ++nesting; }
    ~Nested() { --nesting; }
};
}  // namespace

void EventList::invoke(Engine& engine) const {
    const Nested depth;
    for (const EventCall& call : calls) {
        if (nesting > kMaxNesting) {
            const GameObject* target = engine.find(call.target);
            throw SceneError("event lists call each other more than " + std::to_string(kMaxNesting) + " deep, at '" +
                             call.component + "." + call.op + "' on object '" + (target ? target->name() : "?") +
                             "' of scene '" + engine.sceneName() + "': does an event list call itself?");
        }
        GameObject* target = engine.find(call.target);
        if (!target) continue;  // its object is gone
        const ComponentType* type = ComponentRegistry::instance().find(call.component);
        if (!type) continue;
        for (auto& c : target->components()) {
            if (type->isInstance(*c)) {
                callOperation(*c, *type, call.op, call.arg);
                break;
            }
        }
    }
    for (auto& f : listeners_) f();
}

}  // namespace bc
