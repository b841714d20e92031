#pragma once
// The CONTROLS panel of the settings: the player's own key for each drive action (press a row,
// then the new key; Escape keeps the old one) and auto-accelerate. Kept in the saved progress.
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
  Ref<ui::Text> PromptText;
  Ref<ui::Toggle> AutoAccelerateToggle;

  // Starts listening for the new key of an action (0..4).
  void Listen(int32_t action);
  void ListenAccelerate() { Listen(0); }
  void ListenReverse() { Listen(1); }
  void ListenLeft() { Listen(2); }
  void ListenRight() { Listen(3); }
  void ListenBoost() { Listen(4); }
  // Binds a key to an action at once (what a key press while listening does). A key another
  // action has is swapped with this one's, so no key drives two things. False for a bad name.
  bool Bind(int32_t action, std::string key);
  void ResetKeys();
  void OnAutoAccelerateChange(bool on);
  std::string keyOf(int32_t action) const;
  int32_t listening() const { return listening_; }

  void start() override;
  void update() override;
  // Escape also closes the panel: whatever was being chosen keeps its old key.
  void onDisable() override {
    listening_ = -1;
    refresh();
  }

 private:
  void refresh();
  int32_t listening_ = -1;
};

}  // namespace iw
