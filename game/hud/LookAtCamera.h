#pragma once
// Billboards: signs that face the main camera, and flat panels (health bars) whose visible side
// is their back, so their forward must point away from the camera.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace iw {

class LookAtCamera : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> camera;  // found at start: the first active entity tagged "MainCamera"
  void start() override;
  void update() override;
};

class BarLookAtCamera : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> camera;
  void start() override;
  void update() override;
};

}  // namespace iw
