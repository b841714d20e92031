#pragma once
// How the combat components tell the level manager of a destroyed vessel.
//
// A vessel is reported once: the first rule that destroys it (a ram, a blast) runs its bar's
// death, and a second hit in the same moment (another of the player's colliders, a bomb going
// off under a rammed boat) finds the bar dead already and neither kills nor reports it again.
//
// The contact handlers schedule their report on themselves. The enemy that dealt the player's
// fatal ram may be destroyed itself before its report falls due; the report is then handed to a
// relay on the level manager's entity, which delivers it at the same moment instead of losing it.
#include <deque>

#include "platform/core/Component.h"

namespace iw {

class HealthBar;

class CombatReports : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  enum class Kind { Kill, Loss };

  // The relay on the level manager's entity, added on first use; null without a level manager.
  static CombatReports* forLevel();
  // Runs the bar's death unless the vessel is down already; true when this call destroyed it
  // (and the caller is the one to report it).
  static bool destroyVessel(HealthBar& bar);
  // Calls the level manager now: Enemy_Count for a kill, OnFail for a loss.
  static void deliver(Kind kind);

  void DeliverKill() { deliver(Kind::Kill); }
  void DeliverLoss() { deliver(Kind::Loss); }
};

// The reports one component has scheduled on itself under one operation name.
class PendingReports {
 public:
  explicit PendingReports(CombatReports::Kind kind) : kind_(kind) {}
  // Schedules owner's "Ondestroy" `delay` seconds of game time ahead and remembers it.
  void schedule(Component& owner, float delay);
  // Finds (or makes) the level's relay now, so that the first report in play allocates nothing.
  void prepare() {
    if (!relay_) relay_ = CombatReports::forLevel();
  }
  // The oldest report has been delivered by its timed call.
  void fired();
  // From the owner's destroyed hook: the relay takes whatever has not fallen due yet.
  void handOver(Component& owner);
  size_t pending() const { return due_.size(); }

 private:
  CombatReports::Kind kind_;
  std::deque<double> due_;
  Ref<CombatReports> relay_;
};

}  // namespace iw
