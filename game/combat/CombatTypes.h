#pragma once
namespace iw {
// Registers the combat components and the CollisionSide names for scene and template files.
void registerCombatTypes();
}  // namespace iw
