#include "app/register_all.h"

#include "ads/register.h"
#include "behaviours/register.h"
#include "bike/register.h"
#include "engine/core/register_components.h"
#include "engine/physics/register.h"
#include "game/register.h"
#include "kit/register.h"
#include "missions/register.h"

namespace bc {

void registerAllComponents() {
    static const bool done = [] {
        registerEngineComponents();
        registerPhysicsComponents();
        registerBikeComponents();
        registerKitComponents();
        registerGameFlowComponents();
        registerMissionComponents();
        registerAdsComponents();
        registerBehaviourComponents();
        return true;
    }();
    (void)done;
}

}  // namespace bc
