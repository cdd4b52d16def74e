#pragma once
namespace bc {
// Registers Rotate, carScript, Check, destroyAfter and controlHub with the component registry.
void registerBehaviourComponents();
}  // namespace bc
