#pragma once
// Every entity tag the game's own code looks for, spelled as the scenes and templates write it.

namespace iw::tags {

inline constexpr const char* Player = "Player";                // the player's boat root
inline constexpr const char* EnemyCollider = "EnemyCollider";  // an enemy boat root
inline constexpr const char* Enemy = "Enemy";                  // other enemy parts the level counts
inline constexpr const char* MainCamera = "MainCamera";
inline constexpr const char* PowerUp = "PowerUp";        // damage boost pickup
inline constexpr const char* Shield = "Shield";          // shield pickup
inline constexpr const char* BoostPower = "BoostPower";  // repair pickup
inline constexpr const char* CanDestroy = "CanDestroy";  // scenery an explosion throws about

}  // namespace iw::tags
