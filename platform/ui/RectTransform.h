#pragma once
// The rectangle of a widget inside its parent's rectangle. Units are canvas units (pixels
// divided by the canvas scale factor), y up within the parent, like scene files give them.
//
// Layout: size = parentSize * (anchorMax - anchorMin) + sizeDelta; the pivot sits at
// parentMin + parentSize * lerp(anchorMin, anchorMax, pivot) + anchoredPosition.
// The entity's local position mirrors that pivot position (x, y relative to the parent's pivot),
// so code that moves the entity moves the widget; scale and rotation come from the entity's
// local transform (a tilt shows as foreshortening); sibling order is the entity's child order.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw::ui {

class RectTransform : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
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
  // Keeps the anchors and changes sizeDelta so the rectangle gets this size (last parent size).
  void setSizeWithCurrentAnchors(vec2 size);
  // The pivot's position relative to the parent's pivot, like the entity's local position.
  vec2 localPosition() const;
  void setLocalPosition(vec2 p);

  // ---- results of the last layout (the UI system lays out every frame, top-down) ----
  // Own rectangle in local units around the pivot: (x, y) bottom-left corner, (z, w) size.
  vec4 rect() const { return rect_; }
  vec2 size() const { return {rect_.z, rect_.w}; }
  // Local point -> GUI pixels (top-left origin, y down) and back.
  vec2 localToScreen(vec2 local) const;
  vec2 screenToLocal(vec2 screen) const;
  // GUI-pixel axis-aligned bounds: x, y (top-left), width, height.
  vec4 screenRect() const;
  bool containsScreenPoint(vec2 screen) const;
  float scaleFactor() const { return scale_; }
  bool laidOut() const { return laidOut_; }
  // Rotated, tilted or mirrored: drawn as a quad rather than an axis-aligned box.
  bool rotatedOrSkewed() const { return rotated_; }
  const mat3& toScreen() const { return toScreen_; }
  vec4 parentRect() const { return parentRect_; }

  // The UI system's layout steps.
  void layoutIn(vec4 parentRect, const mat3& parentToScreen, float scaleFactor);
  // origin: the top-left GUI pixel of the area the canvas covers (the safe area of the screen).
  void layoutAsCanvas(vec2 screenSize, float scaleFactor, vec2 origin = vec2(0));

 private:
  vec2 anchorReference(vec4 parentRect) const;
  vec4 rect_{0};
  vec4 parentRect_{0};
  mat3 toScreen_{1};
  float scale_ = 1;
  bool rotated_ = false;
  bool laidOut_ = false;
  bool wrote_ = false;  // the entity's local position was last written by the layout
  vec2 written_{0};
};

}  // namespace iw::ui
