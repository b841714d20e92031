#pragma once
// A gentle hand on the wheel for the player: with an enemy close ahead and inside a cone round
// the bow, the steering is nudged towards it, so a ram that was lined up by eye lands instead of
// slipping past at speed. The player's own steering always wins: steering away turns the nudge
// off, and full rudder stays full rudder. Nothing happens while the computer drives the boat.
#include <vector>

#include "platform/core/Component.h"

namespace iw {

class BoatController;
class Entity;

class RamAssist : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float range = 45;        // metres: enemies farther off are left alone
  float cone = 30;         // degrees either side of the bow, at range
  float closeCone = 50;    // and at 10 m, where a small offset is a large angle
  float strength = 0.55f;  // most steering the nudge adds
  float fullAt = 12;       // degrees off the bow at which the nudge is at its full strength
  float minSpeed = 6;      // m/s: no nudge while drifting or reversing
  bool enabledByPlayer = true;  // the setting; taken from the store when the boat starts

  // The enemy being steered at this frame, and the steering added (for tests and the HUD).
  Entity* target() const { return target_; }
  float nudge() const { return nudge_; }

  void start() override;
  void lateUpdate() override;

 private:
  std::vector<Entity*> enemies_;
  Entity* target_ = nullptr;
  float nudge_ = 0;
};

}  // namespace iw
