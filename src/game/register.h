#pragma once
namespace bc {
// Registers MenuManager, policypannel and GamePlayManager with the component registry.
void registerGameFlowComponents();
}  // namespace bc
