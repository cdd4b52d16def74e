/*
 * Enters six component classes in the one shared ComponentRegistry, each under a string equal to
 * its class name; a new behaviour needs its own line here.
 */
#include "behaviours/register.h"

#include "behaviours/Check.h"
#include "behaviours/RollWheel.h"
#include "behaviours/Rotate.h"
#include "behaviours/carScript.h"
#include "behaviours/controlHub.h"
#include "behaviours/destroyAfter.h"

namespace bc {

void registerBehaviourComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Rotate>("Rotate");
    r.add<carScript>("carScript");
    r.add<Check>("Check");
    r.add<destroyAfter>("destroyAfter");
    r.add<controlHub>("controlHub");
    r.add<RollWheel>("RollWheel");
}

}  // namespace bc
