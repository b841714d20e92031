/*
 * Registers the HUD's component types by running each one's describe(), which hands its fields and
 * operations to the reflection builder. A static flag lets the first call do the work and makes
 * later calls return at once, so callers need not coordinate. A type left out of the list is not
 * registered from here.
 */
#include "game/hud/HudTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/hud/AmbientEffects.h"
#include "game/hud/Animate_Crowd.h"
#include "game/hud/EnemyArrows.h"
#include "game/hud/HoldButton.h"
#include "game/hud/LookAtCamera.h"
#include "game/hud/MiniMapBehavior.h"
#include "game/hud/PadShortcut.h"
#include "game/hud/TargetLocator.h"
#include "game/hud/ControlsHint.h"
#include "game/hud/TouchControlsFade.h"
#include "game/hud/VehicleEngineSound.h"
#include "platform/render/RenderCodecs.h"

namespace iw {

void registerHudTypes() {
  static bool done = false;
  if (done) return;
  // Set before the describe() calls, so even a nested call would return early.
  done = true;

  TargetLocator::describe();
  EnemyArrows::describe();
  AimAhead::describe();
  LookAtCamera::describe();
  BarLookAtCamera::describe();
  ControlsHint::describe();
  TouchControlsFade::describe();
  Animate_Crowd::describe();
  HoldButton::describe();
  PointerHoldButton::describe();
  MiniMapBehavior::describe();
  MiniMapMarker::describe();
  MiniMapItem::describe();
  Floater::describe();
  WaterScroll::describe();
  Animationtexture::describe();
  GraphicExplosion::describe();
  RotateFlareHolder::describe();
  light_control::describe();
  VehicleEngineSound::describe();
  PadShortcut::describe();
}

}  // namespace iw
