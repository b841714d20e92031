#include "game/frontend/FrontendTypes.h"

#include "game/frontend/CameraRotate.h"
#include "game/frontend/MainMenuHandler.h"
#include "game/frontend/MenuBoatDisplay.h"
#include "game/frontend/PlayerCars.h"
#include "game/frontend/PlayerCarsSpecUI.h"
#include "game/frontend/ControlsSettings.h"
#include "game/frontend/Settings.h"
#include "game/frontend/SliderMenu.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Graphic.h"

namespace iw {

void registerFrontendTypes() {
  registerPlayerCarsTypes();
  TypeBuilder<MenuBoatDisplay>::component("MenuBoatDisplay").field("spot", &MenuBoatDisplay::spot);
  using M = MainMenuHandler;
  TypeBuilder<M>::component("MainMenuHandler")
      .field("Menus", &M::Menus)
      .field("loadingScreen", &M::loadingScreen)
      .field("carSpawnLocation", &M::carSpawnLocation)
      .field("buyCarButton", &M::buyCarButton)
      .field("selectCarButton", &M::selectCarButton)
      .field("currency", &M::currency)
      .field("Count_Text", &M::Count_Text)
      .field("WheelButton", &M::WheelButton)
      .field("steeringButton", &M::steeringButton)
      .field("ColorButton", &M::ColorButton)
      .field("ConfigrationButton", &M::ConfigrationButton)
      .field("CustomizeButton", &M::CustomizeButton)
      .field("loadingBar", &M::loadingBar)
      .field("notEnoughPanel", &M::notEnoughPanel)
      .field("notEnoughText", &M::notEnoughText)
      .computed("createdCars", [](M& m) { return m.createdCars; })
      .computed("carIndex", [](M& m) { return m.carIndex; })
      .computed("Count", [](M& m) { return m.Count; })
      .computed("loadingPending", [](M& m) { return m.loadingPending(); })
      .op("EnableMenu", &M::EnableMenu)
      .op("SpawnCar", &M::SpawnCar)
      .op("PositiveCarIndex", &M::PositiveCarIndex)
      .op("NegativeCarIndex", &M::NegativeCarIndex)
      .op("BuyCar", &M::BuyCar)
      .op("SelectCar", &M::SelectCar)
      .op("BackButtonToLevelSelection", &M::BackButtonToLevelSelection)
      .op("SelectLevel", &M::SelectLevel)
      .op("SelectTrack", &M::SelectTrack)
      .op("SelectMode", &M::SelectMode)
      .op("SelectCarAndGo", &M::SelectCarAndGo)
      .op("SelectCarAndGo_FreeMode", &M::SelectCarAndGo_FreeMode)
      .op("loading", &M::loading)
      .op("EnemyPositiveCarIndex", &M::EnemyPositiveCarIndex)
      .op("EnemyNegativeCarIndex", &M::EnemyNegativeCarIndex)
      .op("CustomButtonOff", &M::CustomButtonOff)
      .op("ButtonClip", static_cast<void (M::*)()>(&M::ButtonClip))
      .op("ButtonClip", static_cast<void (M::*)(AudioClipPtr)>(&M::ButtonClip))
      .op("ExitButton", &M::ExitButton)
      .op("ButtonNO", &M::ButtonNO)
      .op("QuitGame", &M::QuitGame)
      .op("moreapps", &M::moreapps)
      .op("rateus", &M::rateus)
      .op("playstat", &M::playstat)
      .op("Backstat", &M::Backstat)
      .op("Backstat1", &M::Backstat1)
      .op("ownershipKey", &M::ownershipKey);
  TypeBuilder<CameraRotate>::component("CameraRotate")
      .field("targetObject", &CameraRotate::targetObject)
      .field("targetOffset", &CameraRotate::targetOffset)
      .field("averageDistance", &CameraRotate::averageDistance)
      .field("maxDistance", &CameraRotate::maxDistance)
      .field("minDistance", &CameraRotate::minDistance)
      .field("xSpeed", &CameraRotate::xSpeed)
      .field("ySpeed", &CameraRotate::ySpeed)
      .field("yMinLimit", &CameraRotate::yMinLimit)
      .field("yMaxLimit", &CameraRotate::yMaxLimit)
      .field("zoomSpeed", &CameraRotate::zoomSpeed)
      .field("zoomDampening", &CameraRotate::zoomDampening)
      .field("rotateOnOff", &CameraRotate::rotateOnOff)
      .computed("xDeg", [](CameraRotate& c) { return c.xDeg; })
      .computed("yDeg", [](CameraRotate& c) { return c.yDeg; })
      .computed("currentDistance", [](CameraRotate& c) { return c.currentDistance; })
      .computed("desiredDistance", [](CameraRotate& c) { return c.desiredDistance; })
      .computed("idleTimer", [](CameraRotate& c) { return c.idleTimer; })
      .computed("idleSmooth", [](CameraRotate& c) { return c.idleSmooth; })
      .op("Init", &CameraRotate::Init);
  registerSliderMenuTypes();
  TypeBuilder<ControlsSettings>::component("ControlsSettings")
      .field("AccelerateKey", &ControlsSettings::AccelerateKey)
      .field("ReverseKey", &ControlsSettings::ReverseKey)
      .field("LeftKey", &ControlsSettings::LeftKey)
      .field("RightKey", &ControlsSettings::RightKey)
      .field("BoostKey", &ControlsSettings::BoostKey)
      .field("PromptText", &ControlsSettings::PromptText)
      .field("AutoAccelerateToggle", &ControlsSettings::AutoAccelerateToggle)
      .computed("listening", [](ControlsSettings& c) { return c.listening(); })
      .op("Listen", &ControlsSettings::Listen)
      .op("ListenAccelerate", &ControlsSettings::ListenAccelerate)
      .op("ListenReverse", &ControlsSettings::ListenReverse)
      .op("ListenLeft", &ControlsSettings::ListenLeft)
      .op("ListenRight", &ControlsSettings::ListenRight)
      .op("ListenBoost", &ControlsSettings::ListenBoost)
      .op("Bind", &ControlsSettings::Bind)
      .op("ResetKeys", &ControlsSettings::ResetKeys)
      .op("OnAutoAccelerateChange", &ControlsSettings::OnAutoAccelerateChange);
  TypeBuilder<Settings>::component("Settings")
      .field("IsMainMenu", &Settings::IsMainMenu)
      .field("SoundsSlider", &Settings::SoundsSlider)
      .field("MusicSlider", &Settings::MusicSlider)
      .field("SteerSenstivityToggle", &Settings::SteerSenstivityToggle)
      .field("SteerSenstivitySlider", &Settings::SteerSenstivitySlider)
      .field("CalmSeaToggle", &Settings::CalmSeaToggle)
      .field("CameraShakeSlider", &Settings::CameraShakeSlider)
      .field("low", &Settings::low)
      .field("medium", &Settings::medium)
      .field("high", &Settings::high)
      .op("RecomendedSenstivty", &Settings::RecomendedSenstivty)
      .op("OnSoundValueChange", &Settings::OnSoundValueChange)
      .op("OnMusicValueChange", &Settings::OnMusicValueChange)
      .op("OnSteerSenstivtyValueChange", &Settings::OnSteerSenstivtyValueChange)
      .op("OnCalmSeaChange", &Settings::OnCalmSeaChange)
      .op("OnCameraShakeValueChange", &Settings::OnCameraShakeValueChange)
      .op("GraphicsLow", &Settings::GraphicsLow)
      .op("GraphicsMedium", &Settings::GraphicsMedium)
      .op("GraphicsHigh", &Settings::GraphicsHigh)
      .op("DisableLoading", &Settings::DisableLoading);
  TypeBuilder<PlayerCarsSpecUI>::component("PlayerCarsSpecUI")
      .field("List", &PlayerCarsSpecUI::List)
      .field("carIndex", &PlayerCarsSpecUI::carIndex)
      .op("PositiveCarIndex", &PlayerCarsSpecUI::PositiveCarIndex)
      .op("NegativeCarIndex", &PlayerCarsSpecUI::NegativeCarIndex);
}

}  // namespace iw
