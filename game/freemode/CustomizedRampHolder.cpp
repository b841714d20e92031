/*
 * Carries a finished track from one scene to the next: the first holder to wake becomes the
 * instance and is kept across loads, and a track given to it becomes its child.
 */
#include "game/freemode/CustomizedRampHolder.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

void CustomizedRampHolder::awake() {
  if (instance && instance != this) {
    duplicate_ = true;
    world().destroy(&entity());
    return;
  }
  instance = this;
  world().keepAcrossLoads(&entity());
}

void CustomizedRampHolder::start() {
  if (duplicate_) return;
  LastRamp = nullptr;
}

void CustomizedRampHolder::onDestroy() {
  // A duplicate that goes away must not clear the pointer to the holder that stays.
  if (instance == this) instance = nullptr;
}

void CustomizedRampHolder::SetRampCustomDesignRamp(Entity* Ramp, bool active) {
  SetRampCustomDesignRamp(Ramp);
  if (Ramp) Ramp->setActive(active);
}

void CustomizedRampHolder::SetRampCustomDesignRamp(Entity* Ramp) {
  if (!Ramp) {
    log::warn("CustomizedRampHolder: no track to keep");
    return;
  }
  LastRamp = Ramp;
  // Hanging under the kept entity is what brings the track through a scene load.
  Ramp->setParent(&entity(), true);
}

void CustomizedRampHolder::describe() {
  TypeBuilder<CustomizedRampHolder>::component("CustomizedRampHolder")
      .field("LastRamp", &CustomizedRampHolder::LastRamp)
      .op("AnyCustomRampExists", &CustomizedRampHolder::AnyCustomRampExists)
      .op("GetLastRamp", &CustomizedRampHolder::GetLastRamp);
}

}  // namespace iw
