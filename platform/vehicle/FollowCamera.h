#pragma once
// The chase camera: behind and above the boat, smoothed, swinging round behind it on turns,
// looking a little ahead of it, never under the water or inside a collider (it moves in front
// of whatever stands between it and the boat), with a short shake on hard hits. Put it on the
// camera's entity.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class BoatController;

class FollowCamera : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> target;           // empty: the active entity with the player's tag (VehicleConfig)
  float distance = 12;          // behind the boat
  float height = 4.5f;          // above it
  float lookAhead = 7;          // looks this far in front of the boat
  float lookHeight = 1.2f;
  float speedPullBack = 0.12f;  // extra distance per unit/s of speed
  float positionSmoothing = 5;  // 1/s
  float rotationSmoothing = 8;  // 1/s
  float waterClearance = 0.8f;  // stays this far above the surface
  float wallClearance = 0.5f;   // stays this far in front of geometry between it and the boat
  float shakeOnImpact = 0.02f;  // shake strength per unit/s of a hit's speed
  bool snapOnStart = true;      // starts in place instead of swooping in
  float shakeScale = 1;         // every shake is this strong (the comfort setting, read at start)

  // A short shake, strength in world units (decays in about half a second).
  void Shake(float strength);
  float shake() const { return shake_; }

  void start() override;
  void lateUpdate() override;

 private:
  Entity* findTarget();
  Ref<Entity> current_;
  bool placed_ = false;
  float shake_ = 0;
  float shakeTime_ = 0;
  int seenImpacts_ = -1;
  vec3 heading_{0, 0, 1};
  vec3 look_{0};
  vec3 prevTarget_{0};
};

}  // namespace iw
