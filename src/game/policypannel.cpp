/*
 * Passes the address given to the "openlink" operation unchanged to the engine's services for
 * opening.
 */
#include "game/policypannel.h"

#include "platform/engine.h"
#include "platform/services.h"

namespace bc {

void policypannel::describe(Fields<policypannel>& f) { f.op("openlink", &policypannel::openlink); }

void policypannel::openlink(std::string url) { engine().services().openUrl(url); }

}  // namespace bc
