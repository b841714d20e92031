#include "game/GameTypes.h"

#include "platform/core/CoreTypes.h"
#include "platform/render/RenderTypes.h"
#include "game/level/LevelTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/level/SoundsManager.h"
#include "game/frontend/FrontendTypes.h"
#include "game/ocean/OceanTypes.h"
#include "game/hud/HudTypes.h"
#include "game/freemode/FreeModeTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/services/ServicesTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/input/InputTypes.h"
#include "platform/vehicle/VehicleTypes.h"
#include "platform/healthbar/HealthBarTypes.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/vehicle/DriveControls.h"
#include "game/level/StoreKeys.h"

namespace iw {

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerCoreTypes();
  registerUiTypes();
  registerInputTypes();
  registerRenderTypes();
  registerOceanTypes();
  registerAudioTypes(); registerServicesTypes(); registerSoundTypes();
  registerVehicleTypes();
  registerHealthBarTypes();
  registerFrontendTypes();
  registerLevelTypes();
  registerPhysicsTypes();
  registerCombatTypes();
  registerHudTypes();
  registerFreeModeTypes();
  // The player's boat steers by the STEERING setting.
  DriveSettings::setSteerSensitivitySource([](World& w) {
    const Store* s = w.store();
    return s ? s->getFloat(keys::SteerSenstivity, 1.0f) : 1.0f;
  });
}

}  // namespace iw
