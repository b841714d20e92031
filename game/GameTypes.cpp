#include "game/GameTypes.h"

#include "platform/core/CoreTypes.h"
#include "game/level/SoundsManager.h"
#include "game/ocean/OceanTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/services/ServicesTypes.h"

namespace iw {

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerCoreTypes();
  registerOceanTypes();
  registerAudioTypes(); registerServicesTypes(); registerSoundTypes();
}

}  // namespace iw
