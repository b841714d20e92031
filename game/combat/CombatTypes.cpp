/*
 * Gathers the describe calls of the combat components into one function, which registerAllTypes
 * runs behind its run-once guard. Each call registers a type name, along with the fields and
 * operations that scene data and timed calls refer to by string. A new combat component needs its
 * call added here.
 */
#include "game/combat/CombatTypes.h"

#include "game/combat/BombBlast.h"
#include "game/combat/BombDetection.h"
#include "game/combat/CombatReports.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/EffectLifetime.h"
#include "game/combat/EnemyCollision.h"
#include "game/combat/ExplodeMesh.h"
#include "game/combat/ExplosionControl.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/ImageHandler.h"
#include "game/combat/MyBarrierEffecter.h"
#include "game/combat/PhysicalExplosion.h"
#include "game/combat/PickupSound.h"
#include "game/combat/PlayerCollision.h"
#include "game/combat/RamAssist.h"
#include "game/combat/RamWarning.h"
#include "game/combat/WoundedRetreat.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"

namespace iw {

void registerCombatTypes() {
  EnemyCollision::describe();
  PlayerCollision::describe();
  CombatReports::describe();
  DoublePowerHit::describe();
  ImageHandler::describe();
  PickupSound::describe();
  BombDetection::describe();
  BombBlast::describe();
  MyBarrierEffecter::describe();
  HitFeedback::describe();
  SinkingWreck::describe();
  SinkingDebris::describe();
  ExplodeMesh::describe();
  PhysicalExplosion::describe();
  EffectLifetime::describe();
  // ShatterOnStart is declared in EffectLifetime.h, beside the effect it accompanies, which is why
  // it has no include of its own.
  ShatterOnStart::describe();
  ExplosionControl::describe();
  RamAssist::describe();
  WoundedRetreat::describe();
  RamWarning::describe();
}

}  // namespace iw
