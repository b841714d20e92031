#pragma once
// A bomb's proximity detector: a trigger that the player or an enemy sets off. A countdown of
// 10 rendered frames then runs on the bomb bar (0.1 per frame), and the detector swaps itself
// for the blast entity.
#include "game/combat/FillAmount.h"
#include "platform/core/Component.h"

namespace iw {

class BombDetection : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr float kFillStep = 0.1f;

  Ref<Entity> bombObj;     // the blast, inactive until the bomb goes off; not a child of ours
  Ref<Entity> bombImg;     // countdown marker
  Ref<ui::Image> bombBar;  // countdown fill
  bool bombActivate = false;

  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  float fill() const { return fill_.get(bombBar); }

 private:
  void detonate();
  FillAmount fill_;
};

}  // namespace iw
