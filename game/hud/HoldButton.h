#pragma once
// Hold buttons of the drive controls: while held, `input` rises toward 1 at `sensitivity` per
// second of scaled game time; after release it falls back to 0 at the same rate. Keys and the
// gamepad press the same buttons (through the drive controls, or a button's own `key`), so
// every way of driving ramps alike.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/vehicle/DriveInput.h"

namespace iw {

class HoldButton : public Component, public DriveInput {
 public:
  static void describe();  // registers this type, its fields and its operations
  float input = 0;        // always within 0..1
  float sensitivity = 3;  // per second of game time
  // A key that holds this button as well ("W", "Up", "Space"); empty for none.
  std::string key;

  void OnPress(bool isPressed) { pressing = isPressed; }
  void update() override;

  // Held by a finger or OnPress, by the drive controls' keys and pad, or by the own key.
  bool held() const { return pressing || drivenHeld_ || keyHeld_; }
  bool isPressing() const { return pressing; }

  float driveValue() const override { return input; }
  void drivePress(bool pressed) override { drivenHeld_ = pressed; }

 protected:
  bool pressing = false;

 private:
  friend void registerHudTypes();
  bool drivenHeld_ = false;
  bool keyHeld_ = false;
};

// The variant the on-screen controls use: pointer-down holds it, pointer-up lets go. The UI
// system delivers the pointer-up wherever the finger is lifted, so sliding off the button keeps
// it held until release.
class PointerHoldButton : public HoldButton, public PointerTarget {
 public:
  static void describe();  // registers this type, its fields and its operations
  void pointerDown() override { pressing = true; }
  void pointerUp() override { pressing = false; }
  void update() override;
};

}  // namespace iw
