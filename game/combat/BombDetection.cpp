/*
 * Arms on contact with a tagged vessel, fills the bar one step per update, and hands over to the
 * blast entity once the fill reads exactly full. The flag drives the filling, but the final test
 * reads only the fill, so detonate resets both.
 */
#include "game/combat/BombDetection.h"

#include "game/GameTags.h"
#include "game/combat/BombBlast.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace iw {

void BombDetection::start() { bombActivate = false; }

void BombDetection::onTriggerEnter(Collider& other) {
  // Leaving the trigger does not disarm the bomb: the countdown runs on even if the vessel is
  // gone.
  const std::string& tag = other.entity().tag;
  if (tag == tags::Player || tag == tags::EnemyCollider) bombActivate = true;
}

void BombDetection::update() {
  if (bombActivate) {
    if (Entity* img = bombImg.get()) img->setActive(true);
    if (ui::Image* bar = bombBar.get()) bar->setEnabled(true);
    fill_.add(bombBar, kFillStep);
  }
  // 0.1 summed in single precision reaches 1 (clamped) on the 10th step.
  if (fill_.get(bombBar) == 1.0f) detonate();
}

void BombDetection::detonate() {
  bombActivate = false;
  if (Entity* img = bombImg.get()) img->setActive(false);
  if (ui::Image* bar = bombBar.get()) bar->setEnabled(false);
  if (Entity* blast = bombObj.get()) {
    blast->setActive(true);
    if (BombBlast* b = blast->getComponent<BombBlast>()) b->setEnabled(true);
  }
  entity().setActive(false);
  // Left full, the bar would set off another detonation on the first update after the entity is
  // reactivated.
  fill_.set(bombBar, 0);
}

void BombDetection::describe() {
  TypeBuilder<BombDetection>::component("BombDetection")
      .field("bombObj", &BombDetection::bombObj)
      .field("bombImg", &BombDetection::bombImg)
      .field("bombBar", &BombDetection::bombBar)
      .field("bombActivate", &BombDetection::bombActivate)
      .computed("fill", [](BombDetection& b) { return b.fill(); });
}

}  // namespace iw
