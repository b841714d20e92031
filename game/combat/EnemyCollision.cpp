#include "game/combat/EnemyCollision.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "game/GameTags.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/HitFeedback.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "game/combat/PlayerCollision.h"
#include "game/level/LevelSummary.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace iw {

int32_t contactSpeed(float speed) {
  if (!(speed > 0)) return 0;  // also NaN
  // Converting a float beyond the int32_t range is undefined, so huge speeds and infinity are
  // capped before the cast.
  if (speed >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(speed);  // truncates toward zero
}

int32_t contactSpeed(const Contact& c) { return contactSpeed(c.speed()); }

namespace {

// The same contact as the partner's side receives it, written into `m` (which keeps its room).
void mirrorInto(Contact& m, const Contact& c, Entity& self) {
  std::vector<ContactPoint> points = std::move(m.points);
  m = Contact{};
  m.partner = c.thisCollider && c.thisCollider->entityPtr() ? c.thisCollider->entityPtr() : &self;
  m.partnerCollider = c.thisCollider;
  m.partnerBody = c.thisBody;
  m.thisCollider = c.partnerCollider;
  m.thisBody = c.partnerBody;
  m.relativeVelocity = -c.relativeVelocity;
  m.impulse = -c.impulse;
  points.assign(c.points.begin(), c.points.end());
  m.points = std::move(points);
  for (auto& p : m.points) p.normal = -p.normal;
}

// One mirrored contact per nesting level (a handler may bring another contact here), each sized
// once, so that a ram allocates nothing.
std::vector<std::unique_ptr<Contact>> g_mirrors = [] {
  std::vector<std::unique_ptr<Contact>> v;
  for (int i = 0; i < 4; ++i) {
    v.push_back(std::make_unique<Contact>());
    v.back()->points.reserve(16);
  }
  return v;
}();

Contact& mirrorAt(size_t depth) {
  while (depth >= g_mirrors.size()) g_mirrors.push_back(std::make_unique<Contact>());
  return *g_mirrors[depth];
}
size_t g_mirrorDepth = 0;

// Switching the wreck off ends its side of this contact before it may have run, so the damage
// the enemy deals the player is applied first: on the entities that side would have reached
// (the partner collider's and its body's).
void letEnemySideRun(const Contact& c, Entity& self) {
  Entity* targets[2] = {c.partner, c.partnerBody ? c.partnerBody->entityPtr() : nullptr};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  constexpr size_t kMaxHandlers = 8;
  Ref<PlayerCollision> handlers[kMaxHandlers];
  size_t n = 0;
  for (Entity* t : targets)
    if (t)
      for (auto& comp : t->components())
        if (auto* pc = dynamic_cast<PlayerCollision*>(comp.get()); pc && n < kMaxHandlers) handlers[n++] = pc;
  if (n == 0) return;
  Contact& m = mirrorAt(g_mirrorDepth++);
  mirrorInto(m, c, self);
  for (size_t i = 0; i < n; ++i)
    if (PlayerCollision* pc = handlers[i].get()) pc->contactCutShort(m);
  --g_mirrorDepth;
}

}  // namespace

int32_t enemyRamDamage(int32_t s, bool boosted) {
  if (boosted) {
    // Doubling is capped before it can overflow. Speed 19 deals 38, while 20 doubles to 40 and
    // deals 30.
    const int32_t d = s > std::numeric_limits<int32_t>::max() / 2 ? std::numeric_limits<int32_t>::max() : 2 * s;
    return d < 40 ? d : d - 10;
  }
  // Speed 59 deals 59 and 60 deals 55.
  return s < 60 ? s : s - 5;
}

void EnemyCollision::onContactEnter(const Contact& c) {
  Entity* partner = c.partner;
  if (!partner || partner->tag != tags::EnemyCollider) return;
  const bool boosted = DoublePowerHit::instance && DoublePowerHit::instance->powerBoost;

  HealthBar* bar = partner->getComponentInParent<HealthBar>();
  if (!bar) {
    log::warn("EnemyCollision: '{}' is tagged EnemyCollider but carries no health bar", partner->path());
    return;
  }
  // A bounce of the ram under way adds only what it hits harder than the ram's best contact.
  const RamWindow::Share share = rams_.add(*bar, world().time().fixedTimeExact, enemyRamDamage(contactSpeed(c), boosted));
  if (!share.newRam && share.damage == 0) return;
  const int32_t damage = share.damage;
  const int32_t before = bar->GetValue();
  bar->SetValue(before - damage);
  LevelSummary::reportRam(contactSpeed(c), before - bar->GetValue(), !share.newRam);
  HitFeedback::report(c, damage, *bar, !share.newRam);
  log::info(" Enemy {}", partner->name);
  log::info("Enemy  {}", partner->tag);
  if (bar->GetValue() > 0) return;

  // A second collider of ours touching the same wreck in this step does not kill it twice.
  if (CombatReports::destroyVessel(*bar)) reports_.schedule(*this, 3.0f);
  letEnemySideRun(c, entity());
  partner->setActive(false);
}

void EnemyCollision::Ondestroy() {
  reports_.fired();
  CombatReports::deliver(CombatReports::Kind::Kill);
}

void EnemyCollision::onDestroy() { reports_.handOver(*this); }

void EnemyCollision::describe() {
  TypeBuilder<EnemyCollision>::component("EnemyCollision")
      .op("Ondestroy", &EnemyCollision::Ondestroy)
      .computed("pendingReports", [](EnemyCollision& c) { return int32_t(c.pendingReports()); });
}

}  // namespace iw
