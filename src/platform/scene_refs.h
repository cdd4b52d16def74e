#pragma once
// The scenes' references are trusted, but an empty one must stop the run with a message that
// says which component, object and field to fix, not with a crash.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/reflect.h"

namespace bc {

[[noreturn]] inline void sceneRefMissing(const Component& owner, std::string_view component, std::string_view field,
                                         std::string_view problem) {
    throw SceneError(std::string(component) + " on '" + owner.gameObject().name() + "': field '" + std::string(field) +
                     "' " + std::string(problem));
}

// The referenced thing, or a SceneError naming the field.
template <class T>
T& need(T* p, const Component& owner, std::string_view component, std::string_view field) {
    if (!p) sceneRefMissing(owner, component, field, "is not set");
    return *p;
}

// Entry `i` of a list field.
template <class T>
T& needAt(const std::vector<T*>& list, std::size_t i, const Component& owner, std::string_view component,
          std::string_view field) {
    if (i >= list.size())
        sceneRefMissing(owner, component, field, "has " + std::to_string(list.size()) + " entries, entry " +
                                                     std::to_string(i) + " is needed");
    if (!list[i]) sceneRefMissing(owner, component, std::string(field) + "[" + std::to_string(i) + "]", "is not set");
    return *list[i];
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
