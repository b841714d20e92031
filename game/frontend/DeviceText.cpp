/*
 * Picks one of two captions for the text widget on its own entity, by whether touch is supported,
 * and checks the choice again on every update.
 */
#include "game/frontend/DeviceText.h"

#include "platform/core/Entity.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

namespace iw {

void DeviceText::onEnable() { show(); }
void DeviceText::update() { show(); }  // a first touch switches it

void DeviceText::show() {
  auto* t = entity().getComponent<ui::Text>();
  if (!t) return;
  const std::string& want = Input::touchSupported() ? touchText : desktopText;
  // Comparing first keeps the per-frame call from setting the same text again.
  if (t->text != want) t->setText(want);
}

void DeviceText::describe() {
  TypeBuilder<DeviceText>::component("DeviceText")
      .field("desktopText", &DeviceText::desktopText)
      .field("touchText", &DeviceText::touchText);
}

}  // namespace iw
