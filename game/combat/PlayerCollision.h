#pragma once
// Ramming damage to the player's vehicle, dealt by the enemy vessel that carries this component.
#include <cstdint>

#include "game/combat/CombatReports.h"
#include "game/combat/RamWindow.h"
#include "platform/core/Component.h"

namespace iw {

struct Contact;

// Damage an enemy's ram deals the player: a third of the speed (integer division), less 20
// from 180 on; nothing while shielded.
int32_t playerRamDamage(int32_t speed, bool shielded);

class PlayerCollision : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  void start() override { reports_.prepare(); }
  void onContactEnter(const Contact& c) override;
  void onDestroy() override;

  // The loss report, 2 seconds of game time after the player's death.
  void Ondestroy();

  size_t pendingReports() const { return reports_.pending(); }

  // A fatal ram switches this vessel off in the middle of the contact, and a switched-off side
  // hears nothing: the ramming side runs this side's rule first, through here. Harmless when
  // this side has had the contact already, so the order of the two sides does not matter.
  void contactCutShort(const Contact& seenFromHere);

 private:
  PendingReports reports_{CombatReports::Kind::Loss};
  RamWindow rams_;  // the ram under way on the player
};

}  // namespace iw
