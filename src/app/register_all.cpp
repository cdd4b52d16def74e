#include "app/register_all.h"

#include "engine/core/register_components.h"

namespace bc {

void registerAllComponents() {
    static const bool done = [] {
        registerEngineComponents();
        return true;
    }();
    (void)done;
}

}  // namespace bc
