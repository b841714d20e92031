/*
 * Fills the type registry by calling the registration function of one module after another, engine
 * and game alike, behind a flag that turns repeated calls into no-ops. Call it before loading
 * scenes or templates that name these types.
 */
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

namespace iw {

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so a later caller, such as the next benchmark's OceanScene,
  // returns at once.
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
}

}  // namespace iw
