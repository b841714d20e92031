#pragma once
// A screen-space canvas: the root of a widget tree drawn over the 3D view. Canvases draw in
// ascending sortingOrder (then scene order); within one, in hierarchy order (parents first,
// children in order), and the last drawn is the first hit.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw::ui {

class RectTransform;

class Canvas : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  int32_t sortingOrder = 0;

  // Scale factor from the CanvasScaler on the same entity (1 without one), for this screen.
  float scaleFactor() const;
  // The canvas rectangle (its entity's RectTransform); null before the first layout.
  RectTransform* rectTransform() const;

  void onEnable() override;
  void onDisable() override;  // the world's UI system keeps the enabled ones
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  vec2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;  // 0 = match width, 1 = match height, between = blend in log space
  float scaleFactor = 1;         // ConstantPixelSize

  float scaleFor(vec2 screenSize) const;
  // Blends width and height ratios in log2 space so 0.5 treats shrinking and growing alike.
  static float scaleWithScreenSize(vec2 screen, vec2 reference, float match);
};

// Groups a subtree: fades it, and can make it ignore the pointer or stop its widgets working.
class CanvasGroup : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace iw::ui
