#pragma once
// A trigger on a ramp piece that pays the player for driving through it: ordinary checkpoints
// add to the session's points, the finish pays those points into the currency.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {

class MeshRenderer;

enum class CheckPointType : int32_t { Score = 0, LastPoint = 1, CityGround = 2 };

class CheckPoint : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr int32_t kScorePoints = 100;
  // Entering against the track's direction faster than this (units per second) is no pass.
  static constexpr float kBackwardSpeed = 0.5f;

  CheckPointType type = CheckPointType::Score;

  void onTriggerEnter(Collider& other) override;
};

// Colours a checkpoint gate's banner by its kind, so the finish the editor marks is seen as one.
class CheckPointLook : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<CheckPoint> Gate;
  Ref<MeshRenderer> Banner;
  Color ScoreColor{0.16f, 0.62f, 0.56f, 1};
  Color FinishColor{0.91f, 0.77f, 0.42f, 1};
  Color PlainColor{0.55f, 0.6f, 0.68f, 1};

  void update() override;

 private:
  int shown_ = -1;
};

}  // namespace iw
