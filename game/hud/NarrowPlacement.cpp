/*
 * Switches a widget between its authored and narrow positions by comparing its parent's aspect
 * with MaxAspect on every update, so a resize takes effect both ways.
 */
#include "game/hud/NarrowPlacement.h"

#include "platform/core/Entity.h"
#include "platform/ui/RectTransform.h"

namespace iw {

void NarrowPlacement::start() {
  // Must be saved before update, which overwrites anchoredPosition.
  if (auto* rt = entity().getComponent<ui::RectTransform>()) authored_ = rt->anchoredPosition;
  update();
}

void NarrowPlacement::update() {
  auto* rt = entity().getComponent<ui::RectTransform>();
  if (!rt || !rt->laidOut()) return;
  const vec4 parent = rt->parentRect();
  if (parent.z <= 0 || parent.w <= 0) return;
  // A 1024 x 768 parent gives 1.33, below 1.75, so it is narrow.
  narrow_ = parent.z / parent.w < MaxAspect;
  rt->anchoredPosition = narrow_ ? NarrowPosition : authored_;
}

void NarrowPlacement::describe() {
  TypeBuilder<NarrowPlacement>::component("NarrowPlacement")
      .field("MaxAspect", &NarrowPlacement::MaxAspect)
      .field("NarrowPosition", &NarrowPlacement::NarrowPosition)
      .computed("narrow", [](NarrowPlacement& p) { return p.narrow(); });
}

}  // namespace iw
