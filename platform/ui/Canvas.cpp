#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace iw::ui {

namespace {
std::vector<Canvas*>& enabledList() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases() { return enabledList(); }

void Canvas::onEnable() {
  auto& v = enabledList();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Canvas::onDisable() { std::erase(enabledList(), this); }

Canvas::~Canvas() { std::erase(enabledList(), this); }

float Canvas::scaleFactor() const {
  float safe[4];
  Screen::safeRect(safe);
  if (auto* s = getComponent<CanvasScaler>(); s && s->enabled()) return s->scaleFor(vec2(safe[2], safe[3]));
  return 1.0f;
}

RectTransform* Canvas::rectTransform() const { return getComponent<RectTransform>(); }

float CanvasScaler::scaleFor(vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  return scaleWithScreenSize(screen, referenceResolution, matchWidthOrHeight);
}

float CanvasScaler::scaleWithScreenSize(vec2 screen, vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float lw = std::log2(screen.x / reference.x);
  const float lh = std::log2(screen.y / reference.y);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace iw::ui
