#pragma once
// The rectangle of a widget inside its parent's rectangle. Units are canvas units (pixels
// divided by the canvas scale factor), y up within the parent, like scene files give them.
// Scale and rotation (about z) come from the entity's local transform; sibling order is the
// entity's child order.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw::ui {

class Canvas;

class RectTransform : public Component {
 public:
  vec2 anchorMin{0.5f, 0.5f};
  vec2 anchorMax{0.5f, 0.5f};
  vec2 pivot{0.5f, 0.5f};
  vec2 sizeDelta{100, 100};
  vec2 anchoredPosition{0, 0};

  // Stretch to fill the parent.
  void stretch() {
    anchorMin = vec2(0);
    anchorMax = vec2(1);
    sizeDelta = vec2(0);
    anchoredPosition = vec2(0);
  }
  void setSizeWithCurrentAnchors(vec2 size);

  // ---- results of the last layout (UiSystem::layout) ----
  // Own rectangle in local units around the pivot: (x, y) bottom-left corner, (z, w) size.
  vec4 rect() const { return rect_; }
  vec2 size() const { return {rect_.z, rect_.w}; }
  // Local point -> screen pixels (top-left origin) and back.
  vec2 localToScreen(vec2 local) const;
  vec2 screenToLocal(vec2 screen) const;
  // Screen-pixel axis-aligned bounds (top-left origin): x, y, width, height.
  vec4 screenRect() const;
  bool containsScreenPoint(vec2 screen) const;
  // A movement in screen pixels (y down) as a movement in the parent's units (y up).
  vec2 screenDeltaToParent(vec2 screenDelta) const;
  float scaleFactor() const { return scale_; }
  bool laidOut() const { return layoutStamp_ != 0; }
  bool rotatedOrSkewed() const { return rotated_; }

  // Computes this rectangle from the parent's (the UI system calls it, top-down).
  void layoutIn(vec4 parentRect, const mat3& parentToScreen, float scaleFactor, uint64_t stamp);
  void layoutAsCanvas(vec2 screenSize, float scaleFactor, uint64_t stamp);
  const mat3& toScreen() const { return toScreen_; }
  vec4 parentRect() const { return parentRect_; }

 private:
  vec4 rect_{0};
  vec4 parentRect_{0};
  mat3 toScreen_{1};
  mat3 parentToScreen_{1};
  float scale_ = 1;
  bool rotated_ = false;
  uint64_t layoutStamp_ = 0;
};

}  // namespace iw::ui
