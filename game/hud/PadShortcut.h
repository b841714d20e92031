#pragma once
// A gamepad button that presses a scene button, as a hotkey does for a key: Start pauses a level
// and resumes it, and opens the free ride's menu, where the pad then walks the panel's buttons.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace iw {

namespace ui {
class Button;
}

class PadShortcut : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // The first of these that is shown takes the press (RESUME while the pause panel is up, else
  // the pause button).
  std::vector<Ref<ui::Button>> Buttons;
  std::string Control = "Start";  // a gamepad control name, as the controls settings spell them
  void update() override;

 private:
  bool held_ = false;
};

}  // namespace iw
