#include "platform/healthbar/HealthBarTypes.h"

#include "platform/healthbar/HealthBar.h"

namespace iw {

void registerHealthBarTypes() {
  TypeBuilder<HealthBar>::component("HealthBar")
      .field("value", &HealthBar::value)
      .field("maxValue", &HealthBar::maxValue)
      .field("deathEffect", &HealthBar::deathEffect)
      .field("offset", &HealthBar::offset)
      .field("width", &HealthBar::width)
      .field("pixelWidth", &HealthBar::pixelWidth)
      .field("showValue", &HealthBar::showValue)
      .field("team", &HealthBar::team)
      .field("visible", &HealthBar::visible)
      .computed("dead", [](HealthBar& h) { return h.dead(); })
      .computed("valueText", [](HealthBar& h) { return h.valueText(); })
      .op("GetValue", &HealthBar::GetValue)
      .op("SetValue", &HealthBar::SetValue)
      .op("death", &HealthBar::death);
}

}  // namespace iw
