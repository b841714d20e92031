/*
 * Makes one engine source at start and passes it to the boat controller that getComponentInParent
 * finds; without a clip both steps are skipped.
 */
#include "game/hud/VehicleEngineSound.h"

#include "game/hud/AudioSourceFactory.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

void VehicleEngineSound::start() {
  if (!clip) {
    log::warn("VehicleEngineSound on '{}' has no clip: the boat stays silent", entity().path());
    return;
  }
  source = AudioSourceFactory::NewAudioSource(&entity(), "EngineSound", minDistance, volume, clip, true, true, false);
  // The controller gets a plain pointer while source keeps the Ref. Without a controller the
  // source is still made.
  if (BoatController* b = entity().getComponentInParent<BoatController>()) b->engineAudio = source.get();
}

void VehicleEngineSound::describe() {
  TypeBuilder<VehicleEngineSound>::component("VehicleEngineSound")
      .field("clip", &VehicleEngineSound::clip)
      .field("minDistance", &VehicleEngineSound::minDistance)
      .field("volume", &VehicleEngineSound::volume)
      .field("source", &VehicleEngineSound::source);
}

}  // namespace iw
