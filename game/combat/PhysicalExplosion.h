#pragma once
// A short blast: for 0.2 seconds of game time from its first frame it flings every object
// tagged "CanDestroy" within `Radius`, giving it a rigid body first if it has none.
#include "platform/core/Component.h"

namespace iw {

class PhysicalExplosion : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr float kLifetime = 0.2f;

  float Radius = 0;
  float Force = 0;

  void update() override;

 private:
  bool removalRequested_ = false;
};

}  // namespace iw
