/*
 * Runs a card that teaches driving: it measures what the player does and removes itself once
 * enough has been seen. update adds each frame's time to separate totals for showing, throttling
 * and steering, and once the limits are met it feeds a fourth total that drives the card's alpha.
 * onEnable zeroes all four and restores full alpha, so switching the entity on again restarts the
 * lesson from the beginning.
 */
#include "game/hud/ControlsHint.h"

#include <algorithm>
#include <cmath>

#include "game/GameTags.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

void ControlsHint::onEnable() {
  drove_ = steered_ = shown_ = fade_ = 0;
  if (auto* g = entity().getComponent<ui::CanvasGroup>()) g->alpha = 1;
  showDevice();
}

void ControlsHint::showDevice() {
  const bool t = Input::touchSupported();
  if (Entity* d = desktop.get(); d && d->activeSelf() == t) d->setActive(!t);
  if (Entity* e = touch.get(); e && e->activeSelf() != t) e->setActive(t);
  if (auto* rt = entity().getComponent<ui::RectTransform>()) {
    // The authored height is read once, before the first overwrite; -1 marks it as unread. Reading
    // it later could pick up touchHeight and lose the size to go back to.
    if (authoredHeight_ < 0) authoredHeight_ = rt->sizeDelta.y;
    const float h = t && touchHeight > 0 ? touchHeight : authoredHeight_;
    if (rt->sizeDelta.y != h) rt->sizeDelta.y = h;
  }
}

void ControlsHint::update() {
  const float dt = world().time().deltaTime;
  if (dt <= 0) return;  // paused: the card waits too
  showDevice();
  shown_ += dt;
  if (Entity* p = world().findWithTag(tags::Player))
    if (auto* boat = p->getComponent<BoatController>()) {
      // Throttle is compared with its sign, so reversing does not count, while steering counts to
      // either side. Separate presses add up.
      if (boat->throttle > 0.5f) drove_ += dt;
      if (std::abs(boat->steering) > 0.3f) steered_ += dt;
    }
  if (!learned() && shown_ < maxSeconds) return;
  fade_ += dt;
  // The 0.01 floor avoids dividing by zero when fadeSeconds is 0. With 0.6, a fade_ of 0.15 gives
  // alpha 0.75.
  const float a = 1.0f - std::clamp(fade_ / std::max(fadeSeconds, 0.01f), 0.0f, 1.0f);
  if (auto* g = entity().getComponent<ui::CanvasGroup>()) g->alpha = a;
  if (a <= 0) entity().setActive(false);
}

void ControlsHint::describe() {
  TypeBuilder<ControlsHint>::component("ControlsHint")
      .field("desktop", &ControlsHint::desktop)
      .field("touch", &ControlsHint::touch)
      .field("driveSeconds", &ControlsHint::driveSeconds)
      .field("steerSeconds", &ControlsHint::steerSeconds)
      .field("maxSeconds", &ControlsHint::maxSeconds)
      .field("fadeSeconds", &ControlsHint::fadeSeconds)
      .field("touchHeight", &ControlsHint::touchHeight)
      .computed("learned", [](ControlsHint& h) { return h.learned(); });
}

}  // namespace iw
