#include "game/hud/PadShortcut.h"

#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

namespace iw {

void PadShortcut::update() {
  // Once per press, like a key's hotkey; a hidden button (a panel over it) is not pressed.
  const bool held = Input::gamepadConnected() && Input::gamepadControlHeld(Control);
  const bool down = held && !held_;
  held_ = held;
  if (!down) return;
  for (const Ref<ui::Button>& r : Buttons)
    if (ui::Button* b = r.get(); b && b->entity().activeInHierarchy()) {
      b->press();
      return;
    }
}

void PadShortcut::describe() {
  TypeBuilder<PadShortcut>::component("PadShortcut")
      .field("Buttons", &PadShortcut::Buttons)
      .field("Control", &PadShortcut::Control);
}

}  // namespace iw
