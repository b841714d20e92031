#pragma once
// The on-screen drive controls: four hold inputs (accelerate, reverse, left, right) feeding
// throttle = accelerate - reverse and steering = right - left to the player's boat. Keyboard
// (WASD, arrows) and gamepad (left stick, triggers, d-pad; remappable) press the same hold inputs, so
// every input ramps alike; with no inputs set the controls keep their own ramps for the keys.
// Space, Left Shift or the gamepad's A button (by default) boost (or a fifth hold input, `boostButton`).
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/DriveInput.h"

namespace iw {

// The player's steering sensitivity, 0..1 (1, the default, steers fully; 0 still turns at half
// the rate, so no setting leaves the boat unable to turn). The game supplies where the value
// lives (its settings store); the drive controls ask when they start.
struct DriveSettings {
  using Source = std::function<float(World&)>;
  static void setSteerSensitivitySource(Source s);
  // The source's value for this world, clamped to 0..1 (not finite, or no source: 1).
  static float steerSensitivity(World& w);
  // Factor on the player's steering for a sensitivity.
  static float steerScale(float sensitivity) { return 0.5f + 0.5f * sensitivity; }
  // The keys that drive: a player's own key first, then a fixed second one (the arrows, Left Shift).
  // The same for the gamepad: the player's own control (Input::gamepadControl names), then the d-pad.
  struct Keys {
    std::string accelerate = "W", reverse = "S", left = "A", right = "D", boost = "Space";
    std::string padAccelerate = "Right Trigger", padReverse = "Left Trigger", padLeft = "Left Stick Left",
                padRight = "Left Stick Right", padBoost = "A";
  };
  using KeysSource = std::function<Keys(World&)>;
  static void setKeysSource(KeysSource s);
  static Keys keys(World& w);
  // Auto-accelerate: the boat drives forward unless the player reverses (touch players' default).
  static void setAutoAccelerateSource(Source s);
  static bool autoAccelerate(World& w);
  // How strong the chase camera's shakes are, 0 (none) to 1 (full): a comfort setting.
  static void setCameraShakeSource(Source s);
  static float cameraShake(World& w);
};

class DriveControls : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // Entities carrying a DriveInput (the game's hold buttons).
  Ref<Entity> accelerate, reverse, left, right;
  Ref<Entity> boostButton;
  // The boat driven; empty: the active entity with the player's tag (VehicleConfig).
  Ref<Entity> vehicle;
  // Unset inputs are taken from children named "Accelerate", "Reverse", "Left" and "Right".
  bool autoWire = true;
  bool keyboard = true;
  bool gamepad = true;
  float sensitivity = 3;  // of the built-in ramps used when an input is not set

  // What the controls fed the boat this frame.
  float throttle() const { return throttle_; }
  float steering() const { return steering_; }
  // The steering setting in use, read from DriveSettings when the controls start.
  float steerSensitivity() const { return steerSensitivity_; }
  BoatController* boat() const { return boat_.get(); }

  void prepare() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  enum Slot { kAccel = 0, kReverse, kLeft, kRight, kSlots };
  struct Channel {
    HoldRamp ramp;       // used when no DriveInput is set
    bool keyHeld = false;
  };
  BoatController* findBoat();
  Entity* slotEntity(int slot) const;
  DriveInput* input(int slot) const;
  void press(int slot, bool held);

  Channel ch_[kSlots];
  DriveSettings::Keys keys_;
  bool settingsRead_ = false;  // by prepare(), while it waited parked in its level
  bool autoAccelerate_ = false;
  Ref<BoatController> boat_;
  float throttle_ = 0, steering_ = 0;
  float steerSensitivity_ = 1;
};

}  // namespace iw
