#pragma once
// What the UI system tells widgets about a pointer. Pressing and releasing go through
// PointerTarget (platform/core/World.h): any component that implements it and sits on a hit
// widget's entity, or on one of its ancestors, gets pointerDown/pointerUp/pointerClick. Drags
// and wheel scrolling go to the nearest DragHandler / ScrollHandler the same way.
#include <cstdint>

#include "platform/core/Math.h"

namespace iw::ui {

struct PointerEvent {
  int64_t pointerId = -1;     // -1 the mouse, otherwise a touch id
  vec2 position{0};           // GUI pixels (top-left origin, y down)
  vec2 delta{0};              // movement this frame, GUI pixels
  vec2 pressPosition{0};      // where the press began
  vec2 scrollDelta{0};        // wheel steps, y up = away from the player
};

// The event being delivered right now (inside pointerDown/pointerUp/pointerClick and the
// handlers below); null when code or automation presses a widget directly.
const PointerEvent* currentPointerEvent();

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual bool dragInteractable() const { return true; }
  virtual void beginDrag(const PointerEvent&) {}
  virtual void drag(const PointerEvent&) {}
  virtual void endDrag(const PointerEvent&) {}
};

class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void scroll(const PointerEvent&) = 0;
};

namespace detail {
void setCurrentPointerEvent(const PointerEvent* e);
}

}  // namespace iw::ui
