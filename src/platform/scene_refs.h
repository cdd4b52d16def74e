#pragma once
// Required references are checked before a component runs (see reflect.h); what a referenced
// object must carry is found at use. A misfit must stop the run with a message that says which
// component, object and field to fix, not with a crash.
#include <string>
#include <string_view>

#include "platform/object.h"
#include "platform/reflect.h"

namespace bc {

[[noreturn]] inline void sceneRefMissing(const Component& owner, std::string_view component, std::string_view field,
                                         std::string_view problem) {
    throw SceneError("object '" + owner.gameObject().name() + "': component '" + std::string(component) + "': field '" +
                     std::string(field) + "' " + std::string(problem));
}

// A component of type C on a referenced object.
template <class C>
C& needOn(GameObject& o, const Component& owner, std::string_view component, std::string_view field,
          std::string_view typeName) {
    C* c = o.getComponent<C>();
    if (!c)
        sceneRefMissing(owner, component, field,
                        "names object '" + o.name() + "', which has no " + std::string(typeName));
    return *c;
}

}  // namespace bc
