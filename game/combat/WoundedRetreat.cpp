#include "game/combat/WoundedRetreat.h"

#include <cmath>

#include "game/GameTags.h"
#include "game/combat/HitFeedback.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/ComputerDriver.h"

namespace iw {

namespace {
vec3 flat(vec3 v) { return vec3(v.x, 0, v.z); }
}  // namespace

// A point runAhead away from the player.
vec3 WoundedRetreat::runTo(vec3 self, vec3 from) const {
  vec3 away = flat(self - from);
  const float len = glm::length(away);
  away = len > 1e-3f ? away / len : vec3(0, 0, 1);
  return insideArena(self, flat(self) + away * runAhead, away);
}

// Far enough off: round the player at holdDistance, the way it is already heading, so a
// player who comes after it finds it near and a player who waits is left alone.
vec3 WoundedRetreat::circle(vec3 self, vec3 from) const {
  vec3 out = flat(self - from);
  const float dist = glm::length(out);
  out = dist > 1e-3f ? out / dist : vec3(0, 0, 1);
  vec3 tangent(-out.z, 0, out.x);
  if (glm::dot(tangent, flat(entity().forward())) < 0) tangent = -tangent;
  const vec3 p = flat(self) + tangent * runAhead + out * std::clamp(holdDistance - dist, -20.0f, 20.0f);
  return insideArena(self, p, out);
}

// Kept inside the arena: at the rim the point slides round the rim on the side away from the
// player instead of pinning the boat against the edge.
vec3 WoundedRetreat::insideArena(vec3 self, vec3 p, vec3 away) const {
  const ComputerDriver* d = driver_.get();
  const vec3 c = d ? flat(d->arenaCenter) : vec3(0);
  const float rim = (d ? d->arenaRadius : 100.0f) * 0.8f;
  if (glm::length(p - c) <= rim) return p;
  vec3 radial = flat(self) - c;
  const float r = glm::length(radial);
  radial = r > 1e-3f ? radial / r : away;
  const vec3 tangent(-radial.z, 0, radial.x);
  const float side = glm::dot(tangent, away) >= 0 ? 1.0f : -1.0f;
  const float step = runAhead / std::max(rim, 1.0f);
  const float a = std::atan2(radial.x, radial.z) + side * step;
  return c + vec3(std::sin(a), 0, std::cos(a)) * rim * 0.95f;
}

void WoundedRetreat::update() {
  if (!looked_) {
    looked_ = true;
    driver_ = entity().getComponent<ComputerDriver>();
    bar_ = entity().getComponent<HealthBar>();
  }
  ComputerDriver* d = driver_.get();
  HealthBar* bar = bar_.get();
  if (!d || !bar || !d->enabled()) return;
  // Looked up again only when it is gone (a new boat after a respawn): a tag search walks every entity.
  if (!player_ || !player_->activeInHierarchy() || player_->isBeingDestroyed())
    player_ = world().findWithTag(tags::Player);
  Entity* player = player_.get();
  if (!player) return;
  const vec3 self = entity().position();
  const vec3 pp = player->position();
  const vec3 toSelf = flat(self - pp);
  const float dist = glm::length(toSelf);
  // The player's own motion, not the distance: a boat that rams a still player is close to it
  // afterwards, and that is no chase.
  const float dt = world().time().deltaTime;
  const vec3 pv = seenPlayer_ && dt > 0 ? flat(pp - lastPlayer_) / dt : vec3(0);
  lastPlayer_ = pp;
  seenPlayer_ = true;
  const float closing = dist > 1e-3f ? glm::dot(pv, toSelf / dist) : 0.0f;
  // Driven, not shoved: a player knocked about by another boat's ram is not giving chase.
  const auto* pb = player->getComponent<BoatController>();
  const bool driving = !pb || std::abs(pb->throttle) > 0.2f;
  restTime_ = glm::length(pv) < chaseSpeed * 0.75f || !driving ? restTime_ + dt : 0.0f;

  if (state_ == State::Fighting) {
    if (bar->value <= 0 || bar->fraction() >= threshold) return;
    state_ = State::Fleeing;
    if (auto* boat = entity().getComponent<BoatController>()) boat->topSpeed *= std::clamp(fleeSpeed, 0.1f, 1.0f);
    ramDistance_ = d->ramDistance;
    avoidRadius_ = d->avoidRadius;
    run(*d);
  }
  // The hurt engine smokes, so the player can see which boat is running and why.
  if (HitFeedback* fx = HitFeedback::instance) fx->smoke(self + entity().up() * 1.6f - entity().forward() * 1.5f, 1.0f);
  if (state_ == State::Fleeing && dist < corneredDistance && closing > chaseSpeed && driving) {
    state_ = State::Cornered;
    d->target = nullptr;  // back to hunting the player
    d->ramDistance = ramDistance_;
    d->avoidRadius = avoidRadius_;
    d->keepClearRadius = 0;
    return;
  }
  if (state_ == State::Cornered) {
    if (dist <= breakAwayDistance && restTime_ < giveUpTime) return;
    state_ = State::Fleeing;
    run(*d);
  }
  d->keepClear = player;
  if (!marker_) marker_ = world().createEntity(entity().name + " retreat");
  point_ = dist < holdDistance ? runTo(self, pp) : circle(self, pp);
  marker_->setPosition(point_);
  d->target = marker_.get();
}

// Running: it charges nothing (the point it runs to is no target) and gives the player's boat,
// like every boat it does not hunt, a wide berth.
void WoundedRetreat::run(ComputerDriver& d) const {
  d.ramDistance = 0;
  d.avoidRadius = std::max(avoidRadius_, 20.0f);
  d.keepClearRadius = playerBerth;
}

// The point to run to exists from the start: made in the middle of a fight it would allocate.
void WoundedRetreat::start() {
  if (!marker_) marker_ = world().createEntity(entity().name + " retreat");
}

void WoundedRetreat::onDestroy() {
  if (Entity* m = marker_.get()) world().destroy(m);
}

void WoundedRetreat::describe() {
  TypeBuilder<WoundedRetreat>::component("WoundedRetreat")
      .field("threshold", &WoundedRetreat::threshold)
      .field("fleeSpeed", &WoundedRetreat::fleeSpeed)
      .field("corneredDistance", &WoundedRetreat::corneredDistance)
      .field("chaseSpeed", &WoundedRetreat::chaseSpeed)
      .field("giveUpTime", &WoundedRetreat::giveUpTime)
      .field("breakAwayDistance", &WoundedRetreat::breakAwayDistance)
      .field("runAhead", &WoundedRetreat::runAhead)
      .field("holdDistance", &WoundedRetreat::holdDistance)
      .field("playerBerth", &WoundedRetreat::playerBerth)
      .computed("state", [](WoundedRetreat& w) { return int32_t(w.state()); });
}

}  // namespace iw
