#include "platform/vehicle/ComputerDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/VehicleConfig.h"

namespace iw {

namespace {
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
vec3 flat(vec3 v) { return vec3(v.x, 0, v.z); }
}  // namespace

ComputerDriver* ComputerDriver::enableAutopilot(Entity& boat) {
  if (auto* d = boat.getComponent<ComputerDriver>()) return d;
  auto* d = boat.addComponent<ComputerDriver>();
  d->targetTag = vehicleConfig().enemyTag;
  d->aggression = 0.8f;
  d->speedFactor = 1.0f;
  d->directRam = true;
  return d;
}

void ComputerDriver::awake() {
  boat_ = getComponent<BoatController>();
  if (targetTag.empty()) targetTag = vehicleConfig().playerTag;
}

// Seeded at start, not awake, so a driver added from code can still be given its seed.
void ComputerDriver::start() {
  if (!boat_) boat_ = getComponent<BoatController>();
  const uint32_t s = seed != 0 ? uint32_t(seed) : uint32_t(Random::range(1, 0x7fffffff));
  rng_.seed(s);
  flank_ = (random01() * 2 - 1) * 20.0f;  // degrees off the direct line on the run in
  lead_ = 0.6f + random01() * 0.6f;
  circleDir_ = random01() < 0.5f ? -1.0f : 1.0f;
}

void ComputerDriver::onDisable() {
  if (boat_) boat_->setInput(0, 0, false);
}

Entity* ComputerDriver::findTarget() {
  if (Entity* t = target.get()) return t->activeInHierarchy() && !t->isBeingDestroyed() ? t : nullptr;
  Entity* cur = current_.get();
  retarget_ -= world().time().deltaTime;
  if (cur && cur->activeInHierarchy() && !cur->isBeingDestroyed() && retarget_ > 0) return cur;
  retarget_ = 1.0f;
  const vec3 me = entity().position();
  Entity* best = nullptr;
  float bestD = 0;
  world().findAllWithTag(targetTag, candidates_);
  for (Entity* e : candidates_) {
    if (e == &entity() || e->isChildOf(&entity()) || e->isBeingDestroyed()) continue;
    const float d = glm::length(e->position() - me);
    if (!best || d < bestD) { best = e; bestD = d; }
  }
  current_ = best;
  return best;
}

// Signed angle from the bow to a point, degrees; negative: the point is to the left.
float ComputerDriver::angleTo(vec3 point) const {
  const Entity& e = entity();
  vec3 to = flat(point - e.position());
  vec3 fwd = flat(e.forward());
  if (glm::length(to) < 1e-3f || glm::length(fwd) < 1e-3f) return 0;
  to = glm::normalize(to);
  fwd = glm::normalize(fwd);
  const float side = glm::dot(glm::cross(fwd, to), kUp);  // > 0: the point is to the right
  const float angle = glm::degrees(std::acos(clampf(glm::dot(fwd, to), -1, 1)));
  return side < 0 ? -angle : angle;
}

// Steering in -1..1 that turns the bow towards a point.
float ComputerDriver::steerTowards(vec3 point) const { return clampf(angleTo(point) / 30.0f * turnSkill, -1, 1); }

void ComputerDriver::enter(Mode m, float seconds) {
  mode_ = m;
  modeTime_ = 0;
  modeLeft_ = seconds;
}

// The target or another part of the same vessel (a target collider's sibling moves with it).
bool ComputerDriver::isTargetPart(const Entity* e, const Entity* t) const {
  if (e == t || e->isChildOf(t) || t->isChildOf(e)) return true;
  if (!directRam) return false;
  const Rigidbody* body = t->getComponentInParent<Rigidbody>();
  return body && body == e->getComponentInParent<Rigidbody>();
}

void ComputerDriver::onContactEnter(const Contact& c) {
  Entity* t = current_.get();
  if (!t || !c.partner) return;
  if (isTargetPart(c.partner, t)) {
    ++hits_;
    // Only long enough to come apart and get a little run-up; the next run starts at once.
    if (directRam) enter(Mode::BackOff, backOffTime * 0.7f);
    // Hard chargers back off less.
    else enter(Mode::BackOff, backOffTime * (1.2f - 0.6f * clampf(aggression, 0, 1)) * (0.8f + 0.4f * random01()));
  }
}

// The autopilot's run: aim where the target will be when the bow gets there, full throttle,
// boost once lined up inside ram range.
void ComputerDriver::driveDirect(const Entity& t, vec3 tv, float dt, float& thr, float& steer, bool& boost) {
  const vec3 me = entity().position();
  const vec3 tp = t.position();
  const vec3 to = flat(tp - me);
  const float dist = glm::length(to);
  const vec3 dir = dist > 1e-3f ? to / dist : flat(entity().forward());
  const float closing = std::max(10.0f, glm::dot(flat(boat_->velocity() - tv), dir));
  const vec3 aim = tp + flat(tv) * clampf(dist / closing, 0, 1.5f);
  // Steer on where the bow will point a moment from now (the yaw rate damps the swing), so
  // it settles on the line instead of spinning past it and sliding.
  const float a = angleTo(aim);
  float yawRate = 0;
  if (Rigidbody* rb = boat_->body()) yawRate = glm::degrees(rb->angularVelocity().y);
  steer = clampf((a - yawRate * 0.35f) / 30.0f * turnSkill, -1, 1);
  const float off = std::abs(a);
  const float vF = boat_->forwardSpeed();
  if (vF < -0.5f) steer = -steer;  // the rudder works the other way going astern
  // Far off the line: ease off so the turn is tight and the hull stops sliding.
  thr = off > 75 && vF > 12 ? 0.3f : 1.0f;
  // Close and off the line: slower turns tighter, so a target turning on the spot is not
  // passed by a few metres again and again.
  if (dist < 30 && off > 20 && vF > 18) thr = std::min(thr, 0.4f);
  const float turnRadius = std::max(std::abs(vF), 4.0f) / glm::radians(std::max(boat_->turnRate, 1.0f));
  const bool abeam = off > 60 && dist < 2 * turnRadius + 5;
  orbit_ = abeam ? orbit_ + dt : 0.0f;
  if (orbit_ > 3.0f) {
    orbit_ = 0;
    enter(Mode::Extend, 1.5f);
    return;
  }
  const bool lined = off < 15;
  if (mode_ == Mode::Hunt && lined && dist < ramDistance) enter(Mode::Ram, 0);
  else if (mode_ == Mode::Ram && !lined) enter(Mode::Hunt, 0);
  boost = mode_ == Mode::Ram;
}

// An enemy's run: approach, line up, wind up where the target can see and hear it, commit to
// the ram, and after a miss turn back tightly instead of running on past.
void ComputerDriver::driveEnemy(const Entity& t, vec3 tv, float dt, float& thr, float& steer, bool& boost) {
  (void)dt;
  const vec3 me = entity().position();
  const vec3 tp = t.position();
  const vec3 to = flat(tp - me);
  const float dist = glm::length(to);
  const float cruise = clampf(speedFactor, 0.1f, 1.0f);
  const float aggr = clampf(aggression, 0, 1);
  const float vF = boat_->forwardSpeed();
  const float a = angleTo(tp);
  const float off = std::abs(a);
  float yawRate = 0;
  if (Rigidbody* rb = boat_->body()) yawRate = glm::degrees(rb->angularVelocity().y);
  // Steers on where the bow will point a moment from now, so it settles on the line.
  auto steerAt = [&](vec3 p) { return clampf((angleTo(p) - yawRate * 0.3f) / 30.0f * turnSkill, -1, 1); };
  const float windUpRange = ramDistance + 20.0f * aggr;

  switch (mode_) {
    case Mode::Hunt: {
      const float closing = std::max(8.0f, std::abs(vF));
      vec3 aim = tp + flat(tv) * (clampf(dist / closing, 0, 1.5f) * lead_);
      // From afar each driver comes in from its own angle, so a pack does not arrive in a line.
      if (dist > windUpRange * 1.5f) aim = me + angleAxis(flank_, kUp) * (aim - me);
      steer = steerAt(aim);
      thr = cruise;
      // A target abeam inside the turning circle: turn tightly now rather than orbit it.
      const float turnRadius = std::max(std::abs(vF), 4.0f) / glm::radians(std::max(boat_->turnRate, 1.0f));
      if (off > 70 && dist < 3 * turnRadius + 10) {
        enter(Mode::TurnBack, 4.0f);
        break;
      }
      if (off > 45 && vF > 14) thr = 0.5f * cruise;
      // Only a few come at the target at once (more the more aggressive they are); the others
      // hold off round it, out of ram range, so the player can read each run.
      if (dist < windUpRange * 1.3f && !mayAttack(t)) {
        const vec3 side = glm::cross(kUp, glm::normalize(to + vec3(1e-4f, 0, 0))) * circleDir_;
        steer = steerAt(me + side * 30.0f - to * (dist < windUpRange ? 0.6f : 0.0f));
        thr = 0.7f * cruise;
        break;
      }
      // Only on a run that passes no mine: a committed ram cannot swerve round one.
      if (dist < windUpRange && off < 20 && lineClear(tp)) enter(Mode::WindUp, windUpTime);
      break;
    }
    case Mode::WindUp:
      // Coiled: slows, brings the bow onto the target and holds it there until the charge.
      steer = steerAt(tp + flat(tv) * 0.5f);
      thr = 0.3f;
      // A wind-up once shown is seen through; only a ram that would start off the line is
      // called off (a charge into empty water teaches the player nothing).
      if (modeLeft_ <= 0) enter(off < 40 || dist < 8 ? Mode::Ram : Mode::TurnBack, off < 40 || dist < 8 ? chargeTime : 4.0f);
      else if (dist > windUpRange * 2) enter(Mode::Hunt, 0);
      break;
    case Mode::Ram: {
      // Committed: full ahead with only a little steering, so a target that sees it coming can
      // get out of the way.
      const float commit = 0.15f + 0.3f * aggr;
      steer = clampf(steerAt(tp), -commit, commit);
      thr = 1;
      boost = true;
      const bool behind = glm::dot(flat(entity().forward()), to) < 0;
      // The target has moved behind a mine: call the charge off.
      if (modeLeft_ <= 0 || (behind && dist > 4) || !lineClear(tp)) enter(Mode::TurnBack, 4.0f);
      break;
    }
    case Mode::TurnBack:
      // Missed: brake and swing round on full rudder towards the target.
      steer = a >= 0 ? 1.0f : -1.0f;
      thr = vF > 12 ? -0.4f : 0.5f;
      if (off < 30) enter(Mode::Hunt, 0);
      // Chasing each other's tails: run out straight and come back for a run at it.
      else if (modeLeft_ <= 0) enter(Mode::Extend, 2.0f);
      break;
    case Mode::BackOff:
      thr = -0.8f;
      steer = -circleDir_ * 0.6f;
      if (modeLeft_ <= 0) enter(Mode::Extend, std::max(0.4f, 1.8f - 1.2f * aggr));
      break;
    case Mode::Extend:
      // After a hit: open the distance, bow away from the target, for the next run-up.
      thr = cruise;
      steer = off < 100 ? (a > 0 ? -1.0f : 1.0f) : 0.25f * circleDir_;
      if (modeLeft_ <= 0 || dist > windUpRange) enter(Mode::TurnBack, 4.0f);
      break;
    default:
      enter(Mode::Hunt, 0);
      break;
  }
}

// Steering away from the hazards in the boat's path ahead; cuts the throttle when one is close.
// `urgent` says one is near enough that avoiding it comes before anything the mode wants.
float ComputerDriver::hazardSteer(float speed, float& thr, bool& urgent) const {
  urgent = false;
  if (hazards.empty()) return 0;
  const vec3 me = entity().position();
  const vec3 fwd = glm::normalize(flat(entity().forward()) + vec3(1e-5f, 0, 0));
  const float look = 12 + std::max(speed, 0.0f) * 2.0f;
  float push = 0;
  for (const vec4& h : hazards) {
    const vec3 d = flat(vec3(h) - me);
    const float r = h.w;
    const float along = glm::dot(d, fwd);
    const float lat = glm::dot(glm::cross(fwd, d), kUp);  // > 0: it is on the right
    if (glm::length(d) < r) {
      // Inside the keep-out (turning or sliding past it): bow away, and away from it.
      urgent = true;
      push += lat > 0 ? -2.0f : 2.0f;
      thr = along > 0 ? std::min(thr, -0.5f) : std::max(thr, 0.8f);
      continue;
    }
    if (along < -2 || along > look + r) continue;
    const float band = r + 5;
    if (std::abs(lat) > band) continue;
    const float near = 1 - clampf(along / (look + r), 0, 1);
    push += (lat > 0 ? -1.0f : 1.0f) * (0.6f + near) * (1.2f - std::abs(lat) / band);
    if (along < r + 10) urgent = true;
    if (along < r + 6 && std::abs(lat) < r) thr = std::min(thr, 0.3f);
  }
  return push;
}

// Whether another run at `t` may start now: the drivers already winding up or ramming it are
// fewer than this driver's share (one, two from aggression 0.6 on).
bool ComputerDriver::mayAttack(const Entity& t) const {
  const int allowed = aggression >= 0.6f ? 2 : 1;
  int busy = 0;
  for (BoatController* b : BoatController::enabledBoats()) {
    if (b == boat_ || &b->world() != &world()) continue;
    const ComputerDriver* d = b->getComponent<ComputerDriver>();
    if (!d || d->directRam || !d->isActiveAndEnabled() || d->currentTarget() != &t) continue;
    if (d->mode_ == Mode::WindUp || d->mode_ == Mode::Ram) ++busy;
  }
  return busy < allowed;
}

// No hazard within reach of the straight run from here to `to` (a committed ram cannot swerve).
bool ComputerDriver::lineClear(vec3 to) const {
  const vec3 a = flat(entity().position()), b = flat(to);
  const vec3 ab = b - a;
  const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
  for (const vec4& h : hazards) {
    const vec3 p = flat(vec3(h));
    const float t = clampf(glm::dot(p - a, ab) / len2, 0, 1);
    if (glm::length(p - (a + ab * t)) < h.w + 2) return false;
  }
  return true;
}

float ComputerDriver::windUpProgress() const {
  if (mode_ != Mode::WindUp) return 0;
  return windUpTime > 0 ? clampf(modeTime_ / windUpTime, 0, 1) : 1;
}

void ComputerDriver::update() {
  if (!boat_) return;
  const float dt = world().time().deltaTime;
  if (dt <= 0) return;
  modeTime_ += dt;
  modeLeft_ -= dt;
  const vec3 me = entity().position();
  Entity* t = findTarget();

  float thr = 0, steer = 0;
  bool boost = false;
  const float cruise = clampf(speedFactor, 0.1f, 1.0f);
  const float vF = boat_->forwardSpeed();

  if (!t) {
    // Nothing to hunt: patrol in a wide circle.
    thr = 0.5f * cruise;
    steer = 0.3f * circleDir_;
    if (mode_ != Mode::Unstick) enter(Mode::Hunt, 0);
  } else {
    vec3 tv(0);
    if (auto* rb = t->getComponentInParent<Rigidbody>()) tv = rb->velocity();
    if (mode_ == Mode::Unstick) {
      thr = -1;
      steer = -circleDir_;
      if (modeLeft_ <= 0) enter(directRam ? Mode::Hunt : Mode::TurnBack, 4.0f);
    } else if (directRam) {
      if (mode_ == Mode::BackOff) {
        thr = -0.8f;
        steer = -circleDir_ * 0.6f;
        if (modeLeft_ <= 0) enter(Mode::Hunt, 0);
      } else if (mode_ == Mode::Extend) {
        thr = cruise;
        if (modeLeft_ <= 0 || glm::length(flat(t->position() - me)) > 35) enter(Mode::Hunt, 0);
      } else {
        driveDirect(*t, tv, dt, thr, steer, boost);
      }
    } else {
      driveEnemy(*t, tv, dt, thr, steer, boost);
    }
  }

  // Keep inside the play area: beyond the edge, turn for the centre, unless the hunt has led
  // out there (a target out past the edge is still followed, not given up at the line).
  const vec3 fromCentre = flat(me - arenaCenter);
  const bool targetOutside = t && glm::length(flat(t->position() - arenaCenter)) > arenaRadius;
  if (glm::length(fromCentre) > arenaRadius && !targetOutside && mode_ != Mode::BackOff && mode_ != Mode::Unstick) {
    steer = steerTowards(arenaCenter);
    thr = std::max(thr, 0.6f);
  }

  if (mode_ != Mode::BackOff && mode_ != Mode::Unstick) {
    bool urgent = false;
    const float away = hazardSteer(vF, thr, urgent);
    steer = urgent ? clampf(away * 2.0f, -1, 1) : clampf(steer + away * 1.5f, -1, 1);
    // Steer clear of other boats that are not the target. The autopilot hunts every boat
    // around it, so it steers clear of none.
    if (!directRam) {
      const vec3 fwd = glm::normalize(flat(entity().forward()) + vec3(1e-5f, 0, 0));
      float push = 0;
      for (BoatController* other : BoatController::enabledBoats()) {
        Entity& oe = other->entity();
        if (other == boat_ || &other->world() != &world() || (t && (&oe == t || t->isChildOf(&oe) || oe.isChildOf(t)))) continue;
        const vec3 d = flat(oe.position() - me);
        const float len = glm::length(d);
        if (len > avoidRadius || len < 1e-3f) continue;
        const float ahead = glm::dot(d / len, fwd);
        if (ahead < -0.2f) continue;
        const float side = glm::dot(glm::cross(fwd, d / len), kUp);  // > 0: it is on the right
        push += (side > 0 ? -1.0f : 1.0f) * (1 - len / avoidRadius) * (0.5f + ahead);
      }
      steer = clampf(steer + push * 1.5f, -1, 1);
    }
  }

  // Stuck: pushing hard and not moving (against a wall, a pier, another boat).
  if (mode_ != Mode::Unstick && mode_ != Mode::BackOff && thr > 0.5f && std::abs(vF) < 1.5f) {
    stuckTime_ += dt;
    if (stuckTime_ > 1.5f) {
      stuckTime_ = 0;
      enter(Mode::Unstick, 1.0f + random01() * 0.6f);
    }
  } else {
    stuckTime_ = 0;
  }

  boat_->setInput(thr, steer, boost);
}

}  // namespace iw
