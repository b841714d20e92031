/*
 * Gathers the front end's type registrations into one call: each describe() hands its type's name,
 * fields and operations to a TypeBuilder, while the catalogue and the slider menu go through
 * register functions of their own.
 */
#include "game/frontend/FrontendTypes.h"

#include "game/frontend/CameraRotate.h"
#include "game/frontend/MainMenuHandler.h"
#include "game/frontend/MenuBoatDisplay.h"
#include "game/frontend/PlayerCars.h"
#include "game/frontend/PlayerCarsSpecUI.h"
#include "game/frontend/ControlsSettings.h"
#include "game/frontend/DeviceText.h"
#include "game/frontend/Settings.h"
#include "game/frontend/SliderMenu.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Graphic.h"

namespace iw {

void registerFrontendTypes() {
  registerPlayerCarsTypes();
  MenuBoatDisplay::describe();
  MainMenuHandler::describe();
  CameraRotate::describe();
  registerSliderMenuTypes();
  ControlsSettings::describe();
  Settings::describe();
  PlayerCarsSpecUI::describe();
  DeviceText::describe();
}

}  // namespace iw
