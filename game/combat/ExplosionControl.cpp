/*
 * Polls three keys on each update and switches the referenced entities on or off; the keys are
 * tested independently, so several can act in one update.
 */
#include "game/combat/ExplosionControl.h"

#include "platform/core/Entity.h"
#include "platform/input/Input.h"

namespace iw {

namespace {
void setActive(const Ref<Entity>& e, bool on) {
  // A reference that resolves to nothing is skipped, so a scene may leave some of the four unset.
  if (Entity* p = e.get()) p->setActive(on);
}
}  // namespace

void ExplosionControl::update() {
  if (Input::getKey("Q")) setActive(explosion1, true);
  if (Input::getKey("W")) {
    setActive(wall2, true);
    setActive(wall1, false);
  }
  if (Input::getKey("E")) setActive(explosion2, true);
}

void ExplosionControl::describe() {
  TypeBuilder<ExplosionControl>::component("ExplosionControl")
      .field("explosion1", &ExplosionControl::explosion1)
      .field("explosion2", &ExplosionControl::explosion2)
      .field("wall2", &ExplosionControl::wall2)
      .field("wall1", &ExplosionControl::wall1);
}

}  // namespace iw
