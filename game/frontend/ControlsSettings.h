#pragma once
// The CONTROLS panel of the settings: the player's own key and gamepad control for each drive
// action (press a row's key or pad box, then the new key or control; Escape or the pad's Back
// keeps the old one) and auto-accelerate. Kept in the saved progress.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {
namespace ui {
class Text;
class Toggle;
}  // namespace ui

class ControlsSettings : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr int kActions = 5;  // accelerate, reverse, left, right, boost

  Ref<ui::Text> AccelerateKey, ReverseKey, LeftKey, RightKey, BoostKey;
  Ref<ui::Text> AcceleratePad, ReversePad, LeftPad, RightPad, BoostPad;
  Ref<ui::Text> PromptText;
  Ref<ui::Toggle> AutoAccelerateToggle;

  // Starts listening for the new key of an action (0..4).
  void Listen(int32_t action);
  void ListenAccelerate() { Listen(0); }
  void ListenReverse() { Listen(1); }
  void ListenLeft() { Listen(2); }
  void ListenRight() { Listen(3); }
  void ListenBoost() { Listen(4); }
  // Starts listening for the new gamepad control of an action (0..4).
  void ListenPad(int32_t action);
  void ListenPadAccelerate() { ListenPad(0); }
  void ListenPadReverse() { ListenPad(1); }
  void ListenPadLeft() { ListenPad(2); }
  void ListenPadRight() { ListenPad(3); }
  void ListenPadBoost() { ListenPad(4); }
  // Binds a key to an action at once (what a key press while listening does). A key another
  // action has is swapped with this one's, so no key drives two things. False for a bad name.
  bool Bind(int32_t action, std::string key);
  // The same for a gamepad control ("X", "Right Trigger", "Left Stick Left"). The d-pad (always
  // drives too), Back, Start and Guide cannot be chosen. False for a name that is no control.
  bool BindPad(int32_t action, std::string control);
  // Puts every key and gamepad control back to its default.
  void ResetKeys();
  void OnAutoAccelerateChange(bool on);
  std::string keyOf(int32_t action) const;
  std::string padOf(int32_t action) const;
  int32_t listening() const { return listening_; }
  bool listeningPad() const { return listeningPad_; }

  void start() override;
  void update() override;
  // Escape also closes the panel: whatever was being chosen keeps its old key.
  void onDisable() override {
    stopListening();
  }

 private:
  void refresh();
  void stopListening();
  uint32_t padHeld() const;  // a bit per Input::gamepadControlNames() entry
  int32_t listening_ = -1;
  bool listeningPad_ = false;
  int64_t listenFrame_ = -1;
  uint32_t padHeldBefore_ = 0;  // so a control already held when listening starts is not taken
  bool padShownConnected_ = false;
};

}  // namespace iw
