#pragma once
// The player's pickups: a damage boost ("PowerUp"), a shield ("Shield") and a repair
// ("BoostPower"). Boost and shield last 1250 rendered frames, shown as two HUD bars that fill
// by 0.0008 per frame; a bar that becomes full ends its effect.
#include "game/combat/FillAmount.h"
#include "platform/core/Component.h"

namespace iw {

class DoublePowerHit : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // The player vehicle's instance, set when it starts; the ramming rules read its flags.
  static inline DoublePowerHit* instance = nullptr;
  // The single-precision value nearest to 0.0008: 1250 steps fill a bar exactly.
  static constexpr float kFillStep = 0.0008f;
  static constexpr int32_t kRepair = 20;

  Ref<ui::Image> power;       // boost period fill
  bool powerBoost = false;
  Ref<Entity> powerBar;       // boost bar group, shown while boosted
  bool playerShield = false;
  Ref<Entity> shield;         // shield bar group, shown while shielded
  Ref<ui::Image> shieldBar;   // shield period fill

  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onDestroy() override;

  float powerFill() const { return powerFill_.get(power); }
  float shieldFill() const { return shieldFill_.get(shieldBar); }
  // The vehicle's shield visual: its second child.
  Entity* shieldVisual() const;

 private:
  FillAmount powerFill_, shieldFill_;
};

}  // namespace iw
