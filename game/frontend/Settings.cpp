/*
 * Loads the player's options from the store into the settings widgets, and applies and stores each
 * change as it comes in. Writing a widget from code raises the same notifications as the player's
 * hand, so the On...Change methods can run in the middle of awake() or RecomendedSenstivty(), and
 * the order of steps there allows for it. The volume and steering sliders belong to the
 * recommended option, and a change to one of them switches it off; the comfort options stand
 * apart. The quality buttons also drive the main menu's panels.
 */
#include "game/frontend/Settings.h"

#include <algorithm>
#include <optional>

#include "game/combat/RamAssist.h"
#include "game/frontend/MainMenuHandler.h"
#include "game/hud/HudPalette.h"
#include "game/level/SoundsManager.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace iw {

namespace {
// Writes from code raise the widgets' change notifications, as a player's change does.
void setSlider(const Ref<ui::Slider>& s, float v) {
  if (ui::Slider* x = s.get()) x->setValue(v);
}
// The fallback covers a panel that lacks the slider.
float sliderValue(const Ref<ui::Slider>& s, float fallback) {
  ui::Slider* x = s.get();
  return x ? x->value() : fallback;
}
void setToggle(const Ref<ui::Toggle>& t, bool on) {
  if (ui::Toggle* x = t.get()) x->setIsOn(on);
}
void setMark(const Ref<ui::Image>& m, bool on) {
  if (ui::Image* x = m.get()) x->setEnabled(on);
}
}  // namespace

void Settings::awake() {
  Store* store = world().store();
  setSlider(SoundsSlider, store ? store->getFloat(keys::SoundsVolume, 1.0f) : 1.0f);
  setSlider(MusicSlider, store ? store->getFloat(keys::MusicVolume, 1.0f) : 1.0f);
  // With no stored value the slider keeps the position it already has.
  if (store && store->hasKey(keys::SteerSenstivity)) setSlider(SteerSenstivitySlider, store->getFloat(keys::SteerSenstivity, 1.0f));
  const bool recommended = (store ? store->getInt(keys::RecomendedTiltSenstivity, 1) : 1) == 1;
  setToggle(SteerSenstivityToggle, recommended);
  // With the option on, both volumes and the steering go back to 1.0 here, whatever was stored.
  if (recommended) RecomendedSenstivty(true);
  // Comfort settings are the player's own: the recommended settings leave them alone.
  if (store) {
    const bool calm = store->getInt(keys::CalmSea, 0) == 1;
    const float shake = store->getFloat(keys::CameraShake, 1.0f);
    setToggle(CalmSeaToggle, calm);
    setSlider(CameraShakeSlider, shake);
    // Written after the widgets have sent their notifications, so the store ends up with the
    // values read above. On a first run this also puts the defaults there.
    store->setInt(keys::CalmSea, calm ? 1 : 0);
    store->setFloat(keys::CameraShake, shake);
    const bool palette = store->getInt(keys::ColourBlindPalette, 0) == 1;
    const bool large = store->getInt(keys::TextSize, 0) == 1;
    setToggle(ColourBlindToggle, palette);
    setToggle(LargeTextToggle, large);
    applyTextSize(*store);
    // On unless the player has turned it off, unlike the calm sea, palette and large text options,
    // which default to off.
    const bool assist = store->getInt(keys::RamAssist, 1) == 1;
    setToggle(RamAssistToggle, assist);
    store->setInt(keys::RamAssist, assist ? 1 : 0);
  }
  // A panel without the volume sliders (a level's pause panel) keeps the stored volumes.
  SoundsManager* sounds = SoundsManager::Instance();
  sounds->SoundsVolume(sliderValue(SoundsSlider, store ? store->getFloat(keys::SoundsVolume, 1.0f) : 1.0f));
  sounds->MusicVolume(sliderValue(MusicSlider, store ? store->getFloat(keys::MusicVolume, 1.0f) : 1.0f));
}

void Settings::RecomendedSenstivty(bool on) {
  Store* store = world().store();
  // A batch needs a store to refer to, so the optional stays empty without one. When filled it
  // lives until the method returns and takes in the writes made by the slider notifications too.
  std::optional<Store::Batch> together;  // the recommended values are saved as one change
  if (store) together.emplace(*store);
  if (on) {
    if (store) {
      store->setInt(keys::RecomendedTiltSenstivity, 1);
      store->setFloat(keys::SteerSenstivity, 1.0f);
      store->setFloat(keys::MusicVolume, 1.0f);
      store->setFloat(keys::SoundsVolume, 1.0f);
    }
    // Each slider write notifies and switches the option off again; the last step turns it on.
    setSlider(SoundsSlider, store ? store->getFloat(keys::SoundsVolume, 1.0f) : 1.0f);
    setSlider(MusicSlider, store ? store->getFloat(keys::MusicVolume, 1.0f) : 1.0f);
    setSlider(SteerSenstivitySlider, 1.0f);
    // Repeated after the slider writes, because OnSteerSenstivtyValueChange() stores what the
    // slider reports and clears the option.
    if (store) store->setFloat(keys::SteerSenstivity, 1.0f);
    if (store) store->setInt(keys::RecomendedTiltSenstivity, 1);
    setToggle(SteerSenstivityToggle, true);
  } else {
    // Turning the option off leaves the volumes and the steering as they are.
    if (store) store->setInt(keys::RecomendedTiltSenstivity, 0);
    setToggle(SteerSenstivityToggle, false);
  }
}

// Shared by the three slider handlers, which call it before storing their own value. The direct
// store write covers a panel that has no such toggle.
void Settings::recommendedOff() {
  setToggle(SteerSenstivityToggle, false);
  if (Store* store = world().store()) store->setInt(keys::RecomendedTiltSenstivity, 0);
}

void Settings::OnCalmSeaChange(bool on) {
  if (Store* store = world().store()) store->setInt(keys::CalmSea, on ? 1 : 0);
}

void Settings::OnCameraShakeValueChange(float value) {
  // Held to 0 to 1 whatever range the slider has: 1.4 is stored as 1.
  if (Store* store = world().store()) store->setFloat(keys::CameraShake, std::clamp(value, 0.0f, 1.0f));
}

void Settings::OnColourBlindChange(bool on) {
  // Only stored; nothing in this class applies the palette.
  if (Store* store = world().store()) store->setInt(keys::ColourBlindPalette, on ? 1 : 0);
}

void Settings::OnLargeTextChange(bool on) {
  if (Store* store = world().store()) store->setInt(keys::TextSize, on ? 1 : 0);
  // Takes effect at once, even without a store to keep it.
  ui::setTextScale(on ? ui::kLargeTextScale : 1.0f);
}

void Settings::OnRamAssistChange(bool on) {
  if (Store* store = world().store()) store->setInt(keys::RamAssist, on ? 1 : 0);
  // Changed during a pause: the boat in the water takes it now, not at the next level.
  for (RamAssist* a : world().findComponents<RamAssist>(true)) a->enabledByPlayer = on;
}

void Settings::OnSoundValueChange(float value) {
  recommendedOff();
  // Heard while the slider is still being moved; storing it as well means no separate save step is
  // needed.
  SoundsManager::Instance()->SoundsVolume(value);
  if (Store* store = world().store()) store->setFloat(keys::SoundsVolume, value);
}

void Settings::OnMusicValueChange(float value) {
  recommendedOff();
  SoundsManager::Instance()->MusicVolume(value);
  if (Store* store = world().store()) store->setFloat(keys::MusicVolume, value);
}

void Settings::OnSteerSenstivtyValueChange(float value) {
  recommendedOff();
  // Kept for the player's boat: the drive controls scale its steering by it (read at level start).
  if (Store* store = world().store()) store->setFloat(keys::SteerSenstivity, value);
}

void Settings::graphics(int32_t index, const Ref<ui::Image>& mark) {
  // A mark is on only if it is the one passed in: for GraphicsMedium() the three tests give false,
  // true, false.
  setMark(low, mark == low.get());
  setMark(medium, mark == medium.get());
  setMark(high, mark == high.get());
  // On the main menu the wait panel, Menus[5], covers the change, and a second later
  // DisableLoading() opens Menus[4]. Elsewhere no panel is touched.
  if (IsMainMenu) {
    MainMenuHandler* menu = MainMenuHandler::Instance();
    if (menu && menu->Menus.size() > 5) {
      menu->EnableMenu(menu->Menus[5]);
      invoke("DisableLoading", 1.0f);
    } else {
      log::warn("Settings: the main menu's wait panel (Menus[5]) is missing");
    }
  }
  // Reached in every case, so a missing wait panel costs only the display, not the quality change.
  Quality::set(index);
}

void Settings::GraphicsLow() { graphics(kLow, low); }
void Settings::GraphicsMedium() { graphics(kMedium, medium); }
void Settings::GraphicsHigh() { graphics(kHigh, high); }

void Settings::DisableLoading() {
  MainMenuHandler* menu = MainMenuHandler::Instance();
  // Opening this panel is also what hides the wait panel, as EnableMenu() hides the rest of Menus
  // first.
  if (menu && menu->Menus.size() > 4) menu->EnableMenu(menu->Menus[4]);
}

void Settings::describe() {
  // Keep DisableLoading listed along with the widget handlers: graphics() calls it by that name.
  TypeBuilder<Settings>::component("Settings")
      .field("IsMainMenu", &Settings::IsMainMenu)
      .field("SoundsSlider", &Settings::SoundsSlider)
      .field("MusicSlider", &Settings::MusicSlider)
      .field("SteerSenstivityToggle", &Settings::SteerSenstivityToggle)
      .field("SteerSenstivitySlider", &Settings::SteerSenstivitySlider)
      .field("CalmSeaToggle", &Settings::CalmSeaToggle)
      .field("ColourBlindToggle", &Settings::ColourBlindToggle)
      .field("LargeTextToggle", &Settings::LargeTextToggle)
      .field("RamAssistToggle", &Settings::RamAssistToggle)
      .field("CameraShakeSlider", &Settings::CameraShakeSlider)
      .field("low", &Settings::low)
      .field("medium", &Settings::medium)
      .field("high", &Settings::high)
      .op("RecomendedSenstivty", &Settings::RecomendedSenstivty)
      .op("OnSoundValueChange", &Settings::OnSoundValueChange)
      .op("OnMusicValueChange", &Settings::OnMusicValueChange)
      .op("OnSteerSenstivtyValueChange", &Settings::OnSteerSenstivtyValueChange)
      .op("OnCalmSeaChange", &Settings::OnCalmSeaChange)
      .op("OnRamAssistChange", &Settings::OnRamAssistChange)
      .op("OnColourBlindChange", &Settings::OnColourBlindChange)
      .op("OnLargeTextChange", &Settings::OnLargeTextChange)
      .op("OnCameraShakeValueChange", &Settings::OnCameraShakeValueChange)
      .op("GraphicsLow", &Settings::GraphicsLow)
      .op("GraphicsMedium", &Settings::GraphicsMedium)
      .op("GraphicsHigh", &Settings::GraphicsHigh)
      .op("DisableLoading", &Settings::DisableLoading);
}

}  // namespace iw
