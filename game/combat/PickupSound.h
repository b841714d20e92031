#pragma once
// The sound of a pickup being taken. The pickup is deactivated when taken, which would cut off
// its own sources, so the clip plays from a short-lived entity left at the pickup's place.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace iw {

class PickupSound : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  AudioClipPtr clip;
  float volume = 1.0f;

  void onDisable() override;

  // The entity that plays the last pickup sound (null when none has played or it has gone).
  Entity* lastPlayer() const { return player_.get(); }

 private:
  Ref<Entity> player_;
};

}  // namespace iw
