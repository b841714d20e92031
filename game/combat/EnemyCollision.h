#pragma once
// Ramming damage to an enemy vessel, dealt by the player's vehicle that carries this component.
#include <cstdint>

#include "game/combat/CombatReports.h"
#include "game/combat/RamWindow.h"
#include "platform/core/Component.h"

namespace iw {

struct Contact;

// The contact's impact speed as a whole number, truncated toward zero (59.9 gives 59).
int32_t contactSpeed(const Contact& c);
int32_t contactSpeed(float speed);
// Damage the player's ram deals an enemy: the plain speed, less 5 from 60 on; with the boost
// twice the speed, less 10 from a doubled speed of 40 on.
int32_t enemyRamDamage(int32_t speed, bool boosted);

class EnemyCollision : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  void start() override { reports_.prepare(); }
  void onContactEnter(const Contact& c) override;
  void onDestroy() override;

  // The kill report, 3 seconds of game time after the enemy's death.
  void Ondestroy();

  size_t pendingReports() const { return reports_.pending(); }

 private:
  PendingReports reports_{CombatReports::Kind::Kill};
  RamWindow rams_;  // per enemy vessel: the ram under way
};

}  // namespace iw
