#include "game/hud/PadShortcut.h"

#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

namespace iw {

void PadShortcut::update() {
  // Once per press, like a key's hotkey; a hidden button (a panel over it) is not pressed.
  const bool held = Input::gamepadConnected() && Input::gamepadControlHeld(Control);
  const bool down = held && !held_;
  held_ = held;
  ui::Button* b = Button.get();
  if (down && b && b->entity().activeInHierarchy()) b->press();
}

void PadShortcut::describe() {
  TypeBuilder<PadShortcut>::component("PadShortcut")
      .field("Button", &PadShortcut::Button)
      .field("Control", &PadShortcut::Control);
}

}  // namespace iw
