#pragma once
// What the game's components share, in one place: the settings-store keys, the scene names and
// where the process-wide flags live. The flags stay static members of their owners
// (MenuManager::sound, activeLevelsPanel, color; MovePlayer::levelCompleted, levelFailed, slow;
// FollowPlayer's private flag), so that they keep their defaults once per process and survive
// scene loads. The global time scale and volume are the engine's (Engine::timeScale, volume).
#include "ads/ads_keys.h"

namespace bc::storeKeys {
// The level to play next; each next-level step adds 1 without a bound.
inline constexpr const char* LevelNumber = "LevelNumber";
// The highest level the player may select; the menu creates it with 1.
inline constexpr const char* UnlockedLevelNumber = "UnlockedLevelNumber";
// Present once the privacy notice was accepted; only its presence counts.
inline constexpr const char* PP = "PP";
// isAdsPlay, the ad controller's switch, is in ads/ads_keys.h.
// 0 hides the ghost of the level's best ride; absent or anything else shows it.
inline constexpr const char* GhostEnabled = "GhostEnabled";
// The best times, "BestTime.<level>", are in game/best_time.h.
}  // namespace bc::storeKeys

namespace bc::sceneNames {
inline constexpr const char* MainMenu = "Main Menu";
inline constexpr const char* GamePlay = "Game Play";
}  // namespace bc::sceneNames
