/*
 * Moves the alpha of the entity's CanvasGroup towards a goal that is worked out anew each frame,
 * so the pads brighten by themselves once touch is reported.
 */
#include "game/hud/TouchControlsFade.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace iw {

float TouchControlsFade::target() const { return Input::touchSupported() ? 1.0f : std::clamp(desktopAlpha, 0.0f, 1.0f); }

void TouchControlsFade::start() {
  if (auto* g = entity().getComponent<ui::CanvasGroup>()) g->alpha = target();
}

void TouchControlsFade::update() {
  auto* g = entity().getComponent<ui::CanvasGroup>();
  if (!g) return;
  // Unscaled time: a paused level still shows the pads at their proper strength.
  const float step = fadeSpeed * world().time().unscaledDeltaTime;
  const float t = target();
  // min and max stop the step at the goal: at fadeSpeed 4 a 0.02 s frame moves 0.08, so 0.97 ends
  // at 1 instead of 1.05.
  g->alpha = g->alpha < t ? std::min(t, g->alpha + step) : std::max(t, g->alpha - step);
}

void TouchControlsFade::describe() {
  TypeBuilder<TouchControlsFade>::component("TouchControlsFade")
      .field("desktopAlpha", &TouchControlsFade::desktopAlpha)
      .field("fadeSpeed", &TouchControlsFade::fadeSpeed);
}

}  // namespace iw
