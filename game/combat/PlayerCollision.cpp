#include "game/combat/PlayerCollision.h"

#include <limits>

#include "game/GameTags.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/EnemyCollision.h"
#include "game/combat/HitFeedback.h"
#include "game/level/LevelSummary.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/physics/Collider.h"

namespace iw {

int32_t playerRamDamage(int32_t s, bool shielded) {
  if (shielded) return 0;
  const int32_t q = s / 3;
  return s < 180 ? q : q - 20;
}

void PlayerCollision::contactCutShort(const Contact& seenFromHere) {
  if (!isActiveAndEnabled()) return;
  onContactEnter(seenFromHere);
}

void PlayerCollision::onContactEnter(const Contact& c) {
  Entity* partner = c.partner;
  if (!partner || partner->tag != tags::Player) return;
  const bool shielded = DoublePowerHit::instance && DoublePowerHit::instance->playerShield;

  HealthBar* bar = partner->getComponentInParent<HealthBar>();
  if (!bar) {
    log::warn("PlayerCollision: '{}' is tagged Player but carries no health bar", partner->path());
    return;
  }
  // The shield makes the speed irrelevant; it is not even read.
  const int32_t full = shielded ? 0 : playerRamDamage(contactSpeed(c), false);
  // A bounce of the ram under way (or the player's second collider on it) adds only what it
  // hits harder than the ram's best contact.
  const RamWindow::Share share = rams_.add(*bar, world().time().fixedTimeExact, full);
  if (!share.newRam && share.damage == 0) return;
  const int32_t damage = share.damage;
  const int32_t before = bar->GetValue();
  bar->SetValue(before - damage);
  LevelSummary::reportDamageTaken(before - bar->GetValue());
  HitFeedback::report(c, damage, *bar, !share.newRam);
  if (bar->GetValue() > 0) return;

  // Two of the player's colliders in one step, or a blast in the same moment: one loss.
  if (CombatReports::destroyVessel(*bar)) reports_.schedule(*this, 2.0f);
}

void PlayerCollision::Ondestroy() {
  reports_.fired();
  CombatReports::deliver(CombatReports::Kind::Loss);
}

// This enemy may go (rammed to pieces in the same contact) before its report falls due.
void PlayerCollision::onDestroy() { reports_.handOver(*this); }

void PlayerCollision::describe() {
  TypeBuilder<PlayerCollision>::component("PlayerCollision")
      .op("Ondestroy", &PlayerCollision::Ondestroy)
      .computed("pendingReports", [](PlayerCollision& c) { return int32_t(c.pendingReports()); });
}

}  // namespace iw
