#pragma once
// One on-screen driving input (accelerate, reverse, left or right). The game's hold buttons
// implement it; the drive controls read the value and press the same buttons for keyboard and
// gamepad, so every input ramps the same way.
#include "platform/core/Component.h"

namespace iw {

class DriveInput {
 public:
  virtual ~DriveInput() = default;
  // Current value, 0..1.
  virtual float driveValue() const = 0;
  // Held or let go by something other than a finger (keys, gamepad).
  virtual void drivePress(bool pressed) = 0;
};

// The ramp every hold input shares: rises toward 1 while held, falls to 0 after release, at
// `sensitivity` per second of scaled game time.
struct HoldRamp {
  float input = 0;
  float sensitivity = 3;
  bool pressing = false;
  void step(float dt) {
    input += pressing ? dt * sensitivity : -dt * sensitivity;
    input = input < 0 ? 0 : (input > 1 ? 1 : input);
  }
};

// A hold input as a component, for scenes without the game's pointer buttons (and the base the
// game's buttons may build on). Field names follow the hold buttons: input, sensitivity.
class HoldInput : public Component, public DriveInput {
 public:
  static void describe();  // registers this type, its fields and its operations
  float input = 0;
  float sensitivity = 3;

  void OnPress(bool isPressed) { pressing_ = isPressed; }
  bool pressing() const { return pressing_; }
  void update() override;

  float driveValue() const override { return input; }
  void drivePress(bool pressed) override { OnPress(pressed); }

 private:
  bool pressing_ = false;
};

// The DriveInput among an entity's components (null when it has none).
DriveInput* findDriveInput(Entity* e);

}  // namespace iw
