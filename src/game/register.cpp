/*
 * Adds the menu, policy panel and play controller to the shared component registry, each under its
 * class name.
 */
#include "game/register.h"

#include "game/GamePlayManager.h"
#include "game/MenuManager.h"
#include "game/policypannel.h"

namespace bc {

void registerGameFlowComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<MenuManager>("MenuManager");
    r.add<policypannel>("policypannel");
    r.add<GamePlayManager>("GamePlayManager");
}

}  // namespace bc
