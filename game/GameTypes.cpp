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
#include "platform/input/Input.h"
#include "game/level/StoreKeys.h"
#include "game/GameTags.h"
#include "platform/vehicle/VehicleConfig.h"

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
  // The boat package follows and hunts by the game's tags.
  vehicleConfig().playerTag = tags::Player;
  vehicleConfig().enemyTag = tags::EnemyCollider;
  // The player's boat steers by the STEERING setting.
  DriveSettings::setSteerSensitivitySource([](World& w) {
    const Store* s = w.store();
    return s ? s->getFloat(keys::SteerSenstivity, 1.0f) : 1.0f;
  });
  // The keys the player chose, and auto-accelerate (on by default where there is a touch screen).
  DriveSettings::setKeysSource([](World& w) {
    DriveSettings::Keys k;
    if (const Store* s = w.store()) {
      k.accelerate = s->getString(keys::KeyAccelerate, k.accelerate);
      k.reverse = s->getString(keys::KeyReverse, k.reverse);
      k.left = s->getString(keys::KeyLeft, k.left);
      k.right = s->getString(keys::KeyRight, k.right);
      k.boost = s->getString(keys::KeyBoost, k.boost);
      // A stored name that is no control (an older or hand-edited store) keeps the default.
      auto pad = [s](const char* key, std::string& control) {
        const std::string v = s->getString(key, control);
        if (Input::isGamepadControl(v)) control = v;
      };
      pad(keys::PadAccelerate, k.padAccelerate);
      pad(keys::PadReverse, k.padReverse);
      pad(keys::PadLeft, k.padLeft);
      pad(keys::PadRight, k.padRight);
      pad(keys::PadBoost, k.padBoost);
    }
    return k;
  });
  DriveSettings::setAutoAccelerateSource([](World& w) {
    const Store* s = w.store();
    const int32_t def = Input::touchSupported() ? 1 : 0;
    return float(s ? s->getInt(keys::AutoAccelerate, def) : def);
  });
  // The chase camera shakes by the CAMERA SHAKE setting, and half as much on a calm sea.
  DriveSettings::setCameraShakeSource([](World& w) {
    const Store* s = w.store();
    if (!s) return 1.0f;
    return s->getFloat(keys::CameraShake, 1.0f) * (s->getInt(keys::CalmSea, 0) == 1 ? 0.5f : 1.0f);
  });
}

}  // namespace iw
