/*
 * Works out how many pixels one canvas unit covers and tells the world's UiSystem which canvases
 * are enabled. Canvas passes the safe area's size to the CanvasScaler on its own entity, which
 * answers with a fixed factor or one derived from a reference size. The describe functions
 * register the fields and their checks.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace iw::ui {

void Canvas::onEnable() {
  if (auto* ui = world().system<UiSystem>()) ui->track(this, true);
}

void Canvas::onDisable() {
  if (auto* ui = world().system<UiSystem>()) ui->track(this, false);
}

float Canvas::scaleFactor() const {
  float safe[4];
  Screen::safeRect(safe);
  // A missing or disabled scaler leaves the factor at 1.
  if (auto* s = getComponent<CanvasScaler>(); s && s->enabled()) return s->scaleFor(vec2(safe[2], safe[3]));
  return 1.0f;
}

RectTransform* Canvas::rectTransform() const { return getComponent<RectTransform>(); }

float CanvasScaler::scaleFor(vec2 screen) const {
  // Code can assign the public field without the check in describe, so zero, negatives and NaN
  // become 1 here.
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  return scaleWithScreenSize(screen, referenceResolution, matchWidthOrHeight);
}

float CanvasScaler::scaleWithScreenSize(vec2 screen, vec2 reference, float match) {
  // Keeps zero and negative sizes out of the divisions and log2 below.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float lw = std::log2(screen.x / reference.x);
  const float lh = std::log2(screen.y / reference.y);
  // For 1600x600 against 800x600, lw is 1 and lh is 0: match 0 gives 2, match 1 gives 1, and 0.5
  // gives about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::describe() {
  TypeBuilder<Canvas>::component("Canvas").field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasScaler::describe() {
  registerEnum<ScaleMode>({{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  TypeBuilder<CanvasScaler>::component("CanvasScaler")
      .field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .field("referenceResolution", &CanvasScaler::referenceResolution)
      .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .field("scaleFactor", &CanvasScaler::scaleFactor)
      // Every widget's size is divided by these.
      .check("referenceResolution", [](CanvasScaler& c) {
        // The negated test also refuses NaN, for which > is false.
        if (!(c.referenceResolution.x > 0 && c.referenceResolution.y > 0))
          throw LoadError("must be above 0 in both directions");
      })
      .check("scaleFactor", [](CanvasScaler& c) {
        if (!(c.scaleFactor > 0)) throw LoadError("must be above 0");
      });
}

void CanvasGroup::describe() {
  TypeBuilder<CanvasGroup>::component("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace iw::ui
