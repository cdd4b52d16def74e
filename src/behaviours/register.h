#pragma once
namespace bc {
// Registers Rotate, carScript, Check, destroyAfter, controlHub and RollWheel with the component
// registry.
void registerBehaviourComponents();
}  // namespace bc
