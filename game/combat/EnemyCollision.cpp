#include "game/combat/EnemyCollision.h"

#include <cmath>
#include <limits>

#include "game/combat/DoublePowerHit.h"
#include "game/combat/HitFeedback.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/physics/Collider.h"

namespace iw {

int32_t contactSpeed(float speed) {
  if (!(speed > 0)) return 0;  // also NaN
  if (speed >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(speed);  // truncates toward zero
}

int32_t contactSpeed(const Contact& c) { return contactSpeed(c.speed()); }

int32_t enemyRamDamage(int32_t s, bool boosted) {
  if (boosted) {
    const int32_t d = s > std::numeric_limits<int32_t>::max() / 2 ? std::numeric_limits<int32_t>::max() : 2 * s;
    return d < 40 ? d : d - 10;
  }
  return s < 60 ? s : s - 5;
}

void EnemyCollision::onContactEnter(const Contact& c) {
  Entity* partner = c.partner;
  if (!partner || partner->tag != "EnemyCollider") return;
  const bool boosted = DoublePowerHit::instance && DoublePowerHit::instance->powerBoost;
  const int32_t damage = enemyRamDamage(contactSpeed(c), boosted);

  HealthBar* bar = partner->getComponentInParent<HealthBar>();
  if (!bar) {
    log::warn("EnemyCollision: '{}' is tagged EnemyCollider but carries no health bar", partner->path());
    return;
  }
  bar->SetValue(bar->GetValue() - damage);
  HitFeedback::report(c, damage, *bar);
  log::info(" Enemy {}", partner->name);
  log::info("Enemy  {}", partner->tag);
  if (bar->GetValue() > 0) return;

  // A second collider of ours touching the same wreck in this step does not kill it twice.
  if (CombatReports::destroyVessel(*bar)) reports_.schedule(*this, 3.0f);
  partner->setActive(false);
}

void EnemyCollision::Ondestroy() {
  reports_.fired();
  CombatReports::deliver(CombatReports::Kind::Kill);
}

void EnemyCollision::onDestroy() { reports_.handOver(*this); }

}  // namespace iw
