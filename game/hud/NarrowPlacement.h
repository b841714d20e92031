#pragma once
// Moves a HUD widget to another place while its parent is narrower than `MaxAspect` (width over
// height, in canvas units): on a 4:3 tablet or a 16:10 screen the BOOST pad beside the throttle
// would sit on the player's boat, so there it goes above the throttle instead.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class NarrowPlacement : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float MaxAspect = 1.75f;
  vec2 NarrowPosition{0, 0};  // the anchored position used on a narrower parent

  void start() override;
  void update() override;
  bool narrow() const { return narrow_; }

 private:
  vec2 authored_{0};
  bool narrow_ = false;
};

}  // namespace iw
