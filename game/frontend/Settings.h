#pragma once
// The settings panel: sound and music volumes, the recommended-settings option that resets
// them (and the steering sensitivity), and three graphics quality levels. In the main menu a
// quality change shows the wait panel for a second and then returns to the settings menu.
#include "platform/core/Entity.h"

namespace iw {

namespace ui {
class Slider;
class Toggle;
class Image;
}  // namespace ui

class Settings : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr int32_t kLow = 0, kMedium = 2, kHigh = 5;

  bool IsMainMenu = true;
  Ref<ui::Slider> SoundsSlider;
  Ref<ui::Slider> MusicSlider;
  Ref<ui::Toggle> SteerSenstivityToggle;
  Ref<ui::Image> low;
  Ref<ui::Image> medium;
  Ref<ui::Image> high;
  // The steering-sensitivity slider, shown from the stored value (optional).
  Ref<ui::Slider> SteerSenstivitySlider;
  // Comfort, for players prone to motion sickness (optional widgets).
  Ref<ui::Toggle> CalmSeaToggle;
  Ref<ui::Slider> CameraShakeSlider;
  // Accessibility (optional widgets): the colour-blind-safe HUD palette and large text.
  Ref<ui::Toggle> ColourBlindToggle;
  Ref<ui::Toggle> LargeTextToggle;
  // The ram assist (optional widget); in a level's pause panel it acts on the boat at once.
  Ref<ui::Toggle> RamAssistToggle;

  void awake() override;

  // Bound to the widgets' change notifications, which pass the new state or value.
  void RecomendedSenstivty(bool on);
  void OnSoundValueChange(float value);
  void OnMusicValueChange(float value);
  void OnSteerSenstivtyValueChange(float value);
  void OnCalmSeaChange(bool on);
  void OnCameraShakeValueChange(float value);
  void OnColourBlindChange(bool on);
  void OnLargeTextChange(bool on);
  void OnRamAssistChange(bool on);
  void GraphicsLow();
  void GraphicsMedium();
  void GraphicsHigh();
  void DisableLoading();

 private:
  void recommendedOff();
  void graphics(int32_t index, const Ref<ui::Image>& mark);
};

}  // namespace iw
