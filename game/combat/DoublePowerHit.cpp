/*
 * Trigger contacts switch effects on and updates time them out. A pickup sets a flag and is
 * deactivated; while the flag is set, each unpaused update shows the bar group and adds to its
 * fill, and a full bar clears flag, visuals and fill together. Repair acts at once and has no
 * period.
 */
#include "game/combat/DoublePowerHit.h"

#include "game/GameTags.h"
#include "game/level/GameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/physics/Collider.h"

namespace iw {

namespace {
void setActive(const Ref<Entity>& e, bool on) {
  if (Entity* p = e.get()) p->setActive(on);
}
}  // namespace

// Child indexes count from zero, so reordering the vehicle's children changes what is shown as the
// shield. Callers allow for a null result.
Entity* DoublePowerHit::shieldVisual() const { return entity().child(1); }

void DoublePowerHit::start() {
  instance = this;
  powerBoost = false;
  playerShield = false;
}

void DoublePowerHit::onDestroy() {
  // If another vehicle has started since, the pointer is already its own and must not be cleared
  // here.
  if (instance == this) instance = nullptr;
}

void DoublePowerHit::onTriggerEnter(Collider& other) {
  Entity& pickup = other.entity();
  // Taken already (a second collider of the vehicle in the same step): nothing more to give.
  if (!pickup.activeSelf()) return;
  if (pickup.tag == tags::PowerUp) {
    // Periods do not add up: a second boost taken at fill 0.6 drops the bar to 0 and gives 1250
    // frames from now, not 1750.
    if (powerBoost) powerFill_.set(power, 0);  // the period starts again
    powerBoost = true;
    pickup.setActive(false);
  }
  if (pickup.tag == tags::Shield) {
    if (Entity* v = shieldVisual()) v->setActive(true);
    if (playerShield) shieldFill_.set(shieldBar, 0);
    playerShield = true;
    pickup.setActive(false);
  }
  if (pickup.tag == tags::BoostPower) {
    if (HealthBar* bar = getComponent<HealthBar>()) bar->SetValue(bar->GetValue() + kRepair);  // the bar clamps
    else log::warn("DoublePowerHit: '{}' has no health bar to repair", entity().path());
    // The pickup is used up even when there was no bar to repair.
    pickup.setActive(false);
  }
}

void DoublePowerHit::update() {
  // The periods count rendered frames; while the level is paused, failed or completed they
  // stand still, so a pause never costs the player a pickup.
  if (const GameManager* gm = GameManager::instance; gm && (gm->pause || gm->fail || gm->success)) return;

  if (powerBoost) {
    setActive(powerBar, true);
    powerFill_.add(power, kFillStep);
  }
  if (playerShield) {
    setActive(shield, true);
    shieldFill_.add(shieldBar, kFillStep);
  }
  if (powerFill_.get(power) == 1.0f) {
    setActive(powerBar, false);
    powerBoost = false;
    // The full test does not look at the flag, so a fill left at 1 would end the next boost in its
    // first update.
    powerFill_.set(power, 0);
  }
  if (shieldFill_.get(shieldBar) == 1.0f) {
    if (Entity* v = shieldVisual()) v->setActive(false);
    setActive(shield, false);
    playerShield = false;
    shieldFill_.set(shieldBar, 0);
  }
}

void DoublePowerHit::describe() {
  TypeBuilder<DoublePowerHit>::component("DoublePowerHit")
      .field("power", &DoublePowerHit::power)
      .field("powerBoost", &DoublePowerHit::powerBoost)
      .field("powerBar", &DoublePowerHit::powerBar)
      .field("playerShield", &DoublePowerHit::playerShield)
      .field("shield", &DoublePowerHit::shield)
      .field("shieldBar", &DoublePowerHit::shieldBar)
      .computed("powerFill", [](DoublePowerHit& d) { return d.powerFill(); })
      .computed("shieldFill", [](DoublePowerHit& d) { return d.shieldFill(); });
}

}  // namespace iw
