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
#include "game/combat/RamWarning.h"
#include "game/combat/WoundedRetreat.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"

namespace iw {

void registerCombatTypes() {
  TypeBuilder<EnemyCollision>::component("EnemyCollision")
      .op("Ondestroy", &EnemyCollision::Ondestroy)
      .computed("pendingReports", [](EnemyCollision& c) { return int32_t(c.pendingReports()); });
  TypeBuilder<PlayerCollision>::component("PlayerCollision")
      .op("Ondestroy", &PlayerCollision::Ondestroy)
      .computed("pendingReports", [](PlayerCollision& c) { return int32_t(c.pendingReports()); });
  TypeBuilder<CombatReports>::component("CombatReports")
      .op("DeliverKill", &CombatReports::DeliverKill)
      .op("DeliverLoss", &CombatReports::DeliverLoss);

  TypeBuilder<DoublePowerHit>::component("DoublePowerHit")
      .field("power", &DoublePowerHit::power)
      .field("powerBoost", &DoublePowerHit::powerBoost)
      .field("powerBar", &DoublePowerHit::powerBar)
      .field("playerShield", &DoublePowerHit::playerShield)
      .field("shield", &DoublePowerHit::shield)
      .field("shieldBar", &DoublePowerHit::shieldBar)
      .computed("powerFill", [](DoublePowerHit& d) { return d.powerFill(); })
      .computed("shieldFill", [](DoublePowerHit& d) { return d.shieldFill(); });
  TypeBuilder<ImageHandler>::component("ImageHandler")
      .field("powerBar", &ImageHandler::powerBar)
      .field("power", &ImageHandler::power)
      .field("shield", &ImageHandler::shield)
      .field("shieldBar", &ImageHandler::shieldBar);
  TypeBuilder<PickupSound>::component("PickupSound")
      .field("clip", &PickupSound::clip)
      .field("volume", &PickupSound::volume);

  TypeBuilder<BombDetection>::component("BombDetection")
      .field("bombObj", &BombDetection::bombObj)
      .field("bombImg", &BombDetection::bombImg)
      .field("bombBar", &BombDetection::bombBar)
      .field("bombActivate", &BombDetection::bombActivate)
      .computed("fill", [](BombDetection& b) { return b.fill(); });
  TypeBuilder<BombBlast>::component("BombBlast")
      .op("DisableObject", &BombBlast::DisableObject)
      .op("OnPlayerDestroy", &BombBlast::OnPlayerDestroy)
      .op("OnEnemyDestroy", &BombBlast::OnEnemyDestroy);

  registerEnum<CollisionSide>({{"GlobalLeft", 0},     {"GlobalRight", 1},    {"GlobalForward", 2},
                               {"GlobalBackward", 3}, {"GlobalUp", 4},       {"GlobalDown", 5},
                               {"LocalLeft", 6},      {"LocalRight", 7},     {"LocalForward", 8},
                               {"LocalBackward", 9},  {"LocalUp", 10},       {"LocalDown", 11},
                               {"RefLeft", 12},       {"RefRight", 13},      {"RefForward", 14},
                               {"RefBackward", 15},   {"RefUp", 16},         {"RefDown", 17}});
  TypeBuilder<MyBarrierEffecter>::component("MyBarrierEffecter")
      .field("Ref", &MyBarrierEffecter::Ref)
      .field("collisionSide", &MyBarrierEffecter::collisionSide)
      .computed("force", [](MyBarrierEffecter& m) { return m.pushForce(); })
      .computed("playerRigid", [](MyBarrierEffecter& m) { return static_cast<Component*>(m.playerRigid.get()); });

  TypeBuilder<HitFeedback>::component("HitFeedback")
      .field("lightClip", &HitFeedback::lightClip)
      .field("heavyClip", &HitFeedback::heavyClip)
      .field("heavyFrom", &HitFeedback::heavyFrom)
      .field("volume", &HitFeedback::volume)
      .field("shakePerDamage", &HitFeedback::shakePerDamage)
      .field("maxShake", &HitFeedback::maxShake)
      .field("hitStopBase", &HitFeedback::hitStopBase)
      .field("hitStopPerDamage", &HitFeedback::hitStopPerDamage)
      .field("maxHitStop", &HitFeedback::maxHitStop)
      .field("hitStopScale", &HitFeedback::hitStopScale)
      .field("numberSeconds", &HitFeedback::numberSeconds)
      .field("maxParticles", &HitFeedback::maxParticles)
      .computed("hits", [](HitFeedback& h) { return h.hits(); })
      .computed("bursts", [](HitFeedback& h) { return h.bursts(); })
      .computed("wrecks", [](HitFeedback& h) { return h.wrecks(); })
      .computed("numbers", [](HitFeedback& h) { return int32_t(h.numbers().size()); })
      .computed("particles", [](HitFeedback& h) { return h.liveParticles(); })
      .computed("hitStop", [](HitFeedback& h) { return h.hitStopActive(); })
      .staticField("instance", &HitFeedback::instance);
  TypeBuilder<SinkingWreck>::component("SinkingWreck")
      .field("sinkSeconds", &SinkingWreck::sinkSeconds)
      .field("depth", &SinkingWreck::depth)
      .field("heel", &SinkingWreck::heel);
  TypeBuilder<SinkingDebris>::component("SinkingDebris")
      .field("lifetime", &SinkingDebris::lifetime)
      .field("waterDrag", &SinkingDebris::waterDrag);

  TypeBuilder<ExplodeMesh>::component("ExplodeMesh")
      .field("sinkingPieces", &ExplodeMesh::sinkingPieces)
      .op("DivideMesh", &ExplodeMesh::DivideMesh);
  TypeBuilder<PhysicalExplosion>::component("PhysicalExplosion")
      .field("Radius", &PhysicalExplosion::Radius)
      .field("Force", &PhysicalExplosion::Force);
  TypeBuilder<EffectLifetime>::component("EffectLifetime")
      .field("lifetime", &EffectLifetime::lifetime)
      .field("startScale", &EffectLifetime::startScale)
      .field("endScale", &EffectLifetime::endScale);
  TypeBuilder<ShatterOnStart>::component("ShatterOnStart").field("delay", &ShatterOnStart::delay).op("Shatter", &ShatterOnStart::Shatter);
  TypeBuilder<ExplosionControl>::component("ExplosionControl")
      .field("explosion1", &ExplosionControl::explosion1)
      .field("explosion2", &ExplosionControl::explosion2)
      .field("wall2", &ExplosionControl::wall2)
      .field("wall1", &ExplosionControl::wall1);
  TypeBuilder<WoundedRetreat>::component("WoundedRetreat")
      .field("threshold", &WoundedRetreat::threshold)
      .field("fleeSpeed", &WoundedRetreat::fleeSpeed)
      .field("corneredDistance", &WoundedRetreat::corneredDistance)
      .field("chaseSpeed", &WoundedRetreat::chaseSpeed)
      .field("giveUpTime", &WoundedRetreat::giveUpTime)
      .field("breakAwayDistance", &WoundedRetreat::breakAwayDistance)
      .field("runAhead", &WoundedRetreat::runAhead)
      .computed("state", [](WoundedRetreat& w) { return int32_t(w.state()); });
  TypeBuilder<RamWarning>::component("RamWarning")
      .field("marker", &RamWarning::marker)
      .field("height", &RamWarning::height)
      .field("toneLow", &RamWarning::toneLow)
      .field("toneHigh", &RamWarning::toneHigh)
      .field("flashLow", &RamWarning::flashLow)
      .field("flashHigh", &RamWarning::flashHigh)
      .field("volume", &RamWarning::volume)
      .computed("watched", [](RamWarning& w) { return int32_t(w.watched()); })
      .computed("warning", [](RamWarning& w) { return int32_t(w.warning()); });
}

}  // namespace iw
