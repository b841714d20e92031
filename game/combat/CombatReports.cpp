/*
 * Turns a destroyed vessel into a call on the level manager, at once or after a delay that can
 * outlast the component that asked for it. PendingReports keeps due times alongside the owner's
 * timed calls; each firing removes one, and the owner's destruction passes the rest to the relay.
 */
#include "game/combat/CombatReports.h"

#include <algorithm>

#include "game/level/Free_Mode_GameManager.h"
#include "game/level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/core/World.h"

namespace iw {

CombatReports* CombatReports::forLevel() {
  GameManager* gm = GameManager::instance;
  // A manager on its way out counts as none, so no relay is added to a dying entity.
  if (!gm || !gm->entityPtr() || gm->entity().isBeingDestroyed()) return nullptr;
  if (auto* r = gm->entity().getComponent<CombatReports>()) return r;
  return gm->entity().addComponent<CombatReports>();
}

bool CombatReports::destroyVessel(HealthBar& bar) {
  if (bar.dead()) return false;
  bar.death();
  return true;
}

void CombatReports::deliver(Kind kind) {
  GameManager* gm = GameManager::instance;
  if (!gm && Free_Mode_GameManager::instance) {
    // The free mode keeps no tally; its own handler answers.
    if (kind == Kind::Kill) Free_Mode_GameManager::instance->Enemy_Count();
    else Free_Mode_GameManager::instance->OnFail();
    return;
  }
  if (!gm) {
    log::warn("combat: no level manager to report a {} to", kind == Kind::Kill ? "kill" : "loss");
    return;
  }
  if (kind == Kind::Kill) gm->Enemy_Count();
  else gm->OnFail();
}

void PendingReports::schedule(Component& owner, float delay) {
  // Looked up now: by the time the owner is removed the level manager may be going too.
  if (!relay_) relay_ = CombatReports::forLevel();
  // Kept as an absolute time so handOver can work out what remains: scheduled at 10 with delay 3,
  // handed over at 11.5, the relay waits 1.5.
  due_.push_back(owner.world().time().gameTimeExact + double(delay));
  owner.invoke("Ondestroy", delay);
}

void PendingReports::fired() {
  // The front is the report that fired only while an owner uses the same delay for all its
  // reports.
  if (!due_.empty()) due_.pop_front();
}

void PendingReports::handOver(Component& owner) {
  CombatReports* relay = relay_.get();
  if (!relay || due_.empty()) return;
  const double now = owner.world().time().gameTimeExact;
  const char* op = kind_ == CombatReports::Kind::Kill ? "DeliverKill" : "DeliverLoss";
  for (double due : due_) relay->invoke(op, float(std::max(0.0, due - now)));
  due_.clear();
}

void CombatReports::describe() {
  TypeBuilder<CombatReports>::component("CombatReports")
      .op("DeliverKill", &CombatReports::DeliverKill)
      .op("DeliverLoss", &CombatReports::DeliverLoss);
}

}  // namespace iw
