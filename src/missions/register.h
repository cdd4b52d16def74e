#pragma once
namespace bc {
// Registers MovePlayer and FollowPlayer with the component registry.
void registerMissionComponents();
}  // namespace bc
