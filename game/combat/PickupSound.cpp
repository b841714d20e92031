#include "game/combat/PickupSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"

namespace iw {

void PickupSound::onDisable() {
  // Scene unloads and removals disable everything too; only a take plays the sound.
  if (!clip || entity().isBeingDestroyed() || !entity().scene()) return;
  AudioSource* src = AudioSource::playClipAtPoint(world(), clip, entity().position(), volume, 8.0f);
  Entity* e = src ? src->entityPtr() : nullptr;
  player_ = e;
}

void PickupSound::describe() {
  TypeBuilder<PickupSound>::component("PickupSound")
      .field("clip", &PickupSound::clip)
      .field("volume", &PickupSound::volume);
}

}  // namespace iw
