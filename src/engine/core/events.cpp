#include "platform/events.h"

#include "platform/engine.h"
#include "platform/reflect.h"

namespace bc {

void EventList::invoke(Engine& engine) const {
    for (const EventCall& call : calls) {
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
