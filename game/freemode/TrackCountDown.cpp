/*
 * Two components driven by the world's frame time: a label that counts whole seconds down to zero
 * and stays there, and a camera that eases towards an offset from its target.
 */
#include "game/freemode/TrackCountDown.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace iw {

void TrackCountDown::start() { show(); }

void TrackCountDown::update() {
  elapsed_ += world().time().deltaTime;
  show();
}

void TrackCountDown::show() {
  ui::Text* t = Label.get();
  if (!t) return;
  // Rounding up shows 3 from the start until a full second has passed: with Seconds = 3, 0.1 s
  // gives 3 and 2.1 s gives 1.
  const int left = std::max(0, int(std::ceil(Seconds - elapsed_)));
  // The text is rebuilt only when the number changes; shown_ starts at -1, which left cannot be,
  // so the first number is drawn.
  if (left == shown_) return;
  shown_ = left;
  t->text = Message + "  " + std::to_string(left);
}

void TrackEditorCamera::lateUpdate() {
  Entity* t = target.get();
  if (!t) return;
  const vec3 want = t->position() + offset;
  const float dt = world().time().deltaTime;
  // The exponential makes the easing independent of frame rate: smoothing 4 over 0.25 s covers
  // about 63% of the gap. The first placement uses 1 and jumps straight there.
  const float k = placed_ ? 1.0f - std::exp(-smoothing * dt) : 1.0f;
  placed_ = true;
  Entity& self = entity();
  self.setPosition(self.position() + (want - self.position()) * k);
  self.lookAt(t->position() + lookOffset);
}

void TrackCountDown::describe() {
  TypeBuilder<TrackCountDown>::component("TrackCountDown")
      .field("Label", &TrackCountDown::Label)
      .field("Seconds", &TrackCountDown::Seconds)
      .field("Message", &TrackCountDown::Message);
}

void TrackEditorCamera::describe() {
  TypeBuilder<TrackEditorCamera>::component("TrackEditorCamera")
      .field("target", &TrackEditorCamera::target)
      .field("offset", &TrackEditorCamera::offset)
      .field("lookOffset", &TrackEditorCamera::lookOffset)
      .field("smoothing", &TrackEditorCamera::smoothing);
}

}  // namespace iw
