#pragma once
// A badly hit enemy breaks off: below a share of its health it runs from the player, slower (its
// engine is hurt), and turns to fight only when the player closes in. Every contact costs an
// enemy more than it costs the player, so without this a fleet would sink itself on a boat that
// never moves; with it the player has to hunt the wounded down to win.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace iw {

class ComputerDriver;
class HealthBar;
class BoatController;

class WoundedRetreat : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float threshold = 0.6f;         // share of the maximum health below which it breaks off
  float fleeSpeed = 0.85f;        // share of its top speed left once wounded
  float corneredDistance = 30;    // the player this close and coming on: it turns and rams
  float chaseSpeed = 4;           // m/s the player must close at to count as coming on
  float giveUpTime = 1.5f;        // seconds of a player at rest before a cornered boat runs again
  float breakAwayDistance = 45;   // and runs again once the player is this far
  float runAhead = 40;            // how far ahead of itself it aims while running
  float holdDistance = 55;        // it runs only this far, then circles the player there
  float playerBerth = 16;         // while running it steers round the player's boat this wide

  enum class State { Fighting, Fleeing, Cornered };
  State state() const { return state_; }
  // Where it is running to (only meaningful while fleeing).
  vec3 fleePoint() const { return point_; }

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  vec3 runTo(vec3 self, vec3 from) const;
  vec3 circle(vec3 self, vec3 from) const;
  vec3 insideArena(vec3 self, vec3 p, vec3 away) const;
  void run(ComputerDriver& d) const;
  Ref<ComputerDriver> driver_;
  Ref<HealthBar> bar_;
  Ref<Entity> player_;
  Ref<Entity> marker_;  // the point the driver chases while running
  State state_ = State::Fighting;
  vec3 point_{0};
  vec3 lastPlayer_{0};
  bool seenPlayer_ = false;
  float restTime_ = 0;
  float ramDistance_ = 30, avoidRadius_ = 14;  // the driver's own, given back when cornered
  bool looked_ = false;
};

}  // namespace iw
