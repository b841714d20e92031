#include "platform/vehicle/ComputerDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

namespace {
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
vec3 flat(vec3 v) { return vec3(v.x, 0, v.z); }
}  // namespace

ComputerDriver* ComputerDriver::enableAutopilot(Entity& boat) {
  if (auto* d = boat.getComponent<ComputerDriver>()) return d;
  auto* d = boat.addComponent<ComputerDriver>();
  d->targetTag = "EnemyCollider";
  d->aggression = 0.8f;
  d->speedFactor = 1.0f;
  d->directRam = true;
  return d;
}

void ComputerDriver::awake() { boat_ = getComponent<BoatController>(); }

// Seeded at start, not awake, so a driver added from code can still be given its seed.
void ComputerDriver::start() {
  if (!boat_) boat_ = getComponent<BoatController>();
  const uint32_t s = seed != 0 ? uint32_t(seed) : uint32_t(Random::range(1, 0x7fffffff));
  rng_.seed(s);
  wobblePhase_ = random01() * 6.283f;
  wobbleRate_ = 0.4f + random01() * 0.8f;
  flank_ = (random01() * 2 - 1) * 25.0f;  // degrees off the direct line on the run in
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
  } else {
    const vec3 tp = t->position();
    vec3 tv(0);
    if (auto* rb = t->getComponentInParent<Rigidbody>()) tv = rb->velocity();
    const vec3 to = flat(tp - me);
    const float dist = glm::length(to);

    switch (mode_) {
      case Mode::Hunt:
      case Mode::Ram: {
        if (directRam) {
          driveDirect(*t, tv, dt, thr, steer, boost);
          break;
        }
        // Lead the target by where it will be, and come in from this driver's own angle
        // until close, so a pack does not arrive in a line.
        const float closing = std::max(8.0f, std::abs(vF));
        const float tLead = clampf(dist / closing, 0, 2.0f) * lead_;
        vec3 aim = tp + flat(tv) * tLead;
        if (dist > ramDistance * 1.5f) {
          const vec3 off = angleAxis(flank_, kUp) * (aim - me);
          aim = me + off;
        }
        aim += glm::cross(kUp, glm::normalize(to + vec3(1e-4f, 0, 0))) *
               (std::sin(wobblePhase_ + modeTime_ * wobbleRate_) * std::min(dist * 0.08f, 4.0f));
        steer = steerTowards(aim);
        thr = cruise;
        // A target inside the turning circle is never reached at speed: ease off, and if it
        // still stays abeam, run out straight and come back at it head on.
        const float turnRadius = std::max(std::abs(vF), 4.0f) / glm::radians(std::max(boat_->turnRate, 1.0f));
        const bool abeam = std::abs(angleTo(tp)) > 60 && dist < 3 * turnRadius + 5;
        if (abeam) thr = 0.6f;
        else if (std::abs(steer) > 0.8f && vF > 15) thr *= 0.75f;
        orbit_ = abeam ? orbit_ + dt : 0.0f;
        if (orbit_ > 1.5f) {
          orbit_ = 0;
          enter(Mode::Extend, 3.0f);
          break;
        }
        const bool lined = std::abs(steerTowards(tp)) < 0.3f;
        if (mode_ == Mode::Hunt && lined && dist < ramDistance * (0.6f + 0.6f * aggression)) enter(Mode::Ram, 3.0f);
        if (mode_ == Mode::Ram) {
          thr = 1;
          boost = lined && random01() < 0.6f + 0.4f * aggression;
          // Overshot: the target is behind and moving away from it.
          const bool behind = glm::dot(flat(entity().forward()), to) < 0;
          if (modeLeft_ <= 0 || (behind && dist > 8)) enter(Mode::Circle, circleTime);
        }
        break;
      }
      case Mode::BackOff:
        thr = -0.8f;
        steer = -circleDir_ * 0.6f;
        // Then open the distance before swinging round, so the next run comes in at speed
        // instead of a string of bumps.
        if (modeLeft_ <= 0) {
          if (directRam) {
            enter(Mode::Hunt, 0);
            break;
          }
          enter(Mode::Extend, 2.5f);
          circleAfterExtend_ = true;
        }
        break;
      case Mode::Circle:
        // Swing round in a wide arc to get a run-up.
        thr = cruise;
        steer = circleDir_;
        if (modeLeft_ <= 0 || (dist > 35 && std::abs(steerTowards(tp)) < 0.5f)) {
          enter(Mode::Hunt, 0);
          if (random01() < 0.3f) circleDir_ = -circleDir_;
        }
        break;
      case Mode::Extend:
        thr = cruise;
        steer = 0;
        if (circleAfterExtend_) {
          // Turn the bow away from the boat just hit, then run on in a gentle curve.
          const float a = angleTo(tp);
          steer = std::abs(a) < 100 ? (a > 0 ? -1.0f : 1.0f) : 0.25f * circleDir_;
        }
        if (modeLeft_ <= 0 || dist > 35) {
          if (circleAfterExtend_) enter(Mode::Circle, circleTime * (0.7f + 0.6f * random01()));
          else enter(Mode::Hunt, 0);
          circleAfterExtend_ = false;
        }
        break;
      case Mode::Unstick:
        thr = -1;
        steer = -circleDir_;
        if (modeLeft_ <= 0) enter(Mode::Hunt, 0);
        break;
    }
  }

  // Keep inside the play area: beyond the edge, turn for the centre whatever else it wants.
  const vec3 fromCentre = flat(me - arenaCenter);
  if (glm::length(fromCentre) > arenaRadius && mode_ != Mode::BackOff && mode_ != Mode::Unstick) {
    steer = steerTowards(arenaCenter);
    thr = std::max(thr, 0.6f);
  }

  // Steer clear of other boats that are not the target.
  // The autopilot hunts every boat around it, so it steers clear of none.
  if (mode_ != Mode::BackOff && mode_ != Mode::Unstick && !directRam) {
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
