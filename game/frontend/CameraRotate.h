#pragma once
// An orbit camera: drag to circle the target, scroll (or middle button with left Alt and left
// Control) to zoom, and after a while without input the camera circles on its own, easing in.
// It runs after every other frame step and always steps by 0.02 s, whatever the frame time.
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace iw {

class CameraRotate : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr float kStep = 0.02f;

  Ref<Entity> targetObject;
  vec3 targetOffset{0};
  float averageDistance = 5;
  float maxDistance = 20;
  float minDistance = 0.6f;
  float xSpeed = 200;
  float ySpeed = 200;
  int32_t yMinLimit = -80;
  int32_t yMaxLimit = 80;
  int32_t zoomSpeed = 40;
  float zoomDampening = 5;
  float rotateOnOff = 1;

  void start() override;
  void onEnable() override;
  void lateUpdate() override;

  void Init();
  static float ClampAngle(float angle, float min, float max);

  // Working state, readable by tests and automation.
  float xDeg = 0;
  float yDeg = 0;
  float currentDistance = 0;
  float desiredDistance = 0;
  float idleTimer = 0;
  float idleSmooth = 0;

 private:
  void applyRotation(float blend);
  quat currentRotation{1, 0, 0, 0};
  quat desiredRotation{1, 0, 0, 0};
  quat rotation{1, 0, 0, 0};
  vec3 position{0};
  bool started_ = false;
};

}  // namespace iw
