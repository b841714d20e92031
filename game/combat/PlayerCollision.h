#pragma once
// Ramming damage to the player's vehicle, dealt by the enemy vessel that carries this component.
#include <cstdint>

#include "game/combat/CombatReports.h"
#include "platform/core/Component.h"

namespace iw {

struct Contact;

// Damage an enemy's ram deals the player: a third of the speed (integer division), less 20
// from 180 on; nothing while shielded.
int32_t playerRamDamage(int32_t speed, bool shielded);

class PlayerCollision : public Component {
 public:
  void onContactEnter(const Contact& c) override;
  void onDestroy() override;

  // The loss report, 2 seconds of game time after the player's death.
  void Ondestroy();

  size_t pendingReports() const { return reports_.pending(); }

 private:
  PendingReports reports_{CombatReports::Kind::Loss};
};

}  // namespace iw
