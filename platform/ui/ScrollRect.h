#pragma once
// A scroll view: drag or wheel its content inside a viewport, with optional scrollbars that
// follow it and that it follows. Normalised position 0 is the left / bottom end, 1 the right /
// top end, like the scrollbars.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace iw::ui {

class RectTransform;
class Scrollbar;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public DragHandler, public ScrollHandler {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // its own rectangle when not set
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity left after one second
  float scrollSensitivity = 1;      // canvas units per wheel step = 40 x this
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  std::vector<UiBinding> onValueChanged;  // the argument is the normalised position
  UiEvent<vec2> valueChanged;
  vec2 velocity{0};  // canvas units per second

  vec2 normalizedPosition() const;
  void setNormalizedPosition(vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setHorizontalNormalizedPosition(float x);
  void setVerticalNormalizedPosition(float y);
  void setHorizontalScrollbar(Scrollbar* s);
  void setVerticalScrollbar(Scrollbar* s);
  void stopMovement() { velocity = vec2(0); }
  bool dragging() const { return dragging_; }

  void beginDrag(const PointerEvent& e) override;
  void drag(const PointerEvent& e) override;
  void endDrag(const PointerEvent& e) override;
  void scroll(const PointerEvent& e) override;
  void lateUpdate() override;

 private:
  RectTransform* view() const;
  // Content and view bounds in the view's local units: min x, min y, max x, max y.
  bool bounds(vec4& contentB, vec4& viewB) const;
  vec2 offsetToFit(const vec4& c, const vec4& v) const;  // moves content back inside
  void moveContent(vec2 d);
  void syncScrollbars();
  void notify();

  bool dragging_ = false;
  vec2 dragStartContent_{0};
  vec2 dragStartPointer_{0};
  vec2 lastNotified_{-1};
  float lastH_ = -1, lastV_ = -1;  // scrollbar values last written here
};

}  // namespace iw::ui
