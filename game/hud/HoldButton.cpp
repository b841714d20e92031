/*
 * Turns on/off holds into a ramped drive value. update reads the key first, because held()
 * combines that flag with the pointer and drive flags, which are set from outside between updates.
 * PointerHoldButton runs the same step and then tints its graphic.
 */
#include "game/hud/HoldButton.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

namespace iw {

void HoldButton::update() {
  keyHeld_ = !key.empty() && Input::getKey(key);
  const float dt = world().time().deltaTime;
  // The ramp continues from the present value, so a new press during the fall does not jump. At
  // sensitivity 3, a 0.05 s frame moves it by 0.15.
  input = held() ? input + dt * sensitivity : input - dt * sensitivity;
  input = std::min(std::max(input, 0.0f), 1.0f);
}

void PointerHoldButton::update() {
  HoldButton::update();
  // Darken while held, so a thumb sees that the press took.
  if (auto* g = getComponent<ui::Graphic>()) {
    const float k = held() ? 0.72f : 1.0f;
    g->setTint(Color(k, k, k, 1));
  }
}

void HoldButton::describe() {
  TypeBuilder<HoldButton>::component("HoldButton")
      .field("input", &HoldButton::input)
      .field("sensitivity", &HoldButton::sensitivity)
      .field("key", &HoldButton::key)
      .computed("pressing", [](HoldButton& b) { return b.isPressing(); })
      .computed("held", [](HoldButton& b) { return b.held(); })
      .op("OnPress", &HoldButton::OnPress);
}

void PointerHoldButton::describe() {
  TypeBuilder<PointerHoldButton>::component("PointerHoldButton").base<HoldButton>();
}

}  // namespace iw
