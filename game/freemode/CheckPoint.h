#pragma once
// A trigger on a ramp piece that pays the player for driving through it: ordinary checkpoints
// add to the session's points, the finish pays those points into the currency.
#include <cstdint>

#include "platform/core/Component.h"

namespace iw {

enum class CheckPointType : int32_t { Score = 0, LastPoint = 1, CityGround = 2 };

class CheckPoint : public Component {
 public:
  static constexpr int32_t kScorePoints = 100;

  CheckPointType type = CheckPointType::Score;

  void onTriggerEnter(Collider& other) override;
};

}  // namespace iw
