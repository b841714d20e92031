#include "game/combat/BombBlast.h"

#include "game/GameTags.h"
#include "game/combat/CombatReports.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/physics/Collider.h"

namespace iw {

void BombBlast::start() { invoke("DisableObject", kLifetime); }

void BombBlast::DisableObject() { entity().setActive(false); }

void BombBlast::onTriggerEnter(Collider& other) {
  Entity& e = other.entity();
  if (e.tag == tags::Player && destroyVessel(e)) invoke("OnPlayerDestroy", kReportDelay);
  if (e.tag == tags::EnemyCollider && destroyVessel(e)) invoke("OnEnemyDestroy", kReportDelay);
}

bool BombBlast::destroyVessel(Entity& e) {
  HealthBar* bar = e.getComponent<HealthBar>();
  if (!bar) {
    // The bar belongs on the tagged entity; a vessel whose tagged collider is a child still
    // goes with the bar of its nearest ancestor rather than surviving the blast.
    bar = e.getComponentInParent<HealthBar>();
    if (!bar) {
      log::warn("BombBlast: '{}' is tagged {} but carries no health bar", e.path(), e.tag);
      return false;
    }
  }
  // One vessel, one report: several of its colliders, or a ram in the same moment.
  return CombatReports::destroyVessel(*bar);
}

void BombBlast::OnPlayerDestroy() { CombatReports::deliver(CombatReports::Kind::Loss); }

void BombBlast::OnEnemyDestroy() { CombatReports::deliver(CombatReports::Kind::Kill); }

void BombBlast::describe() {
  TypeBuilder<BombBlast>::component("BombBlast")
      .op("DisableObject", &BombBlast::DisableObject)
      .op("OnPlayerDestroy", &BombBlast::OnPlayerDestroy)
      .op("OnEnemyDestroy", &BombBlast::OnEnemyDestroy);
}

}  // namespace iw
