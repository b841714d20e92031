/*
 * Polls three keys every frame and sets the active state of the referenced entities; a held key
 * merely repeats the same state, and an unset reference is skipped.
 */
#include "game/combat/ExplosionControl.h"

#include "platform/core/Entity.h"
#include "platform/input/Input.h"

namespace iw {

namespace {
void setActive(const Ref<Entity>& e, bool on) {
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

}  // namespace iw
