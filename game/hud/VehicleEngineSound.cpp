/*
 * Makes the engine source once at start, provided a clip is set, and passes it to a boat
 * controller found by searching upward from this entity.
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
  // Without a controller the source is still made and kept in `source`.
  if (BoatController* b = entity().getComponentInParent<BoatController>()) b->engineAudio = source.get();
}

}  // namespace iw
