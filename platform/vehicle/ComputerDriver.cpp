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
// How far a missed ram runs on past its target before the turn back bites.
constexpr float kRamOverrun = 35;
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The boats of a world sorted into square cells once a frame, so each driver looks only at the
// boats near it instead of at every boat (the cost per boat stays flat as fleets grow).
// Positions do not change during the frame steps, so one sorting serves the whole frame.
struct BoatGrid {
  static constexpr float kCell = 16;
  const World* world = nullptr;
  int64_t frame = -1;
  const void* list = nullptr;
  size_t count = 0;
  std::vector<std::pair<int64_t, BoatController*>> cells;  // sorted by cell key

  static int64_t key(int32_t cx, int32_t cz) { return (int64_t(cx) << 32) ^ int64_t(uint32_t(cz)); }
  static int32_t cellOf(float v) { return int32_t(std::floor(v / kCell)); }

  void refresh(const World& w) {
    const auto& boats = BoatController::enabledBoats();
    if (world == &w && frame == w.time().frameCount && list == boats.data() && count == boats.size()) return;
    world = &w;
    frame = w.time().frameCount;
    list = boats.data();
    count = boats.size();
    cells.clear();
    if (cells.capacity() < boats.size()) cells.reserve(std::max<size_t>(128, boats.size() * 2));
    for (BoatController* b : boats) {
      if (&b->world() != &w) continue;
      const vec3 p = b->entity().position();
      cells.emplace_back(key(cellOf(p.x), cellOf(p.z)), b);
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // Calls f for every boat in the cells within `radius` of `p`.
  template <class F>
  void near(vec3 p, float radius, F&& f) const {
    const int32_t x0 = cellOf(p.x - radius), x1 = cellOf(p.x + radius);
    const int32_t z0 = cellOf(p.z - radius), z1 = cellOf(p.z + radius);
    for (int32_t cx = x0; cx <= x1; ++cx)
      for (int32_t cz = z0; cz <= z1; ++cz) {
        const int64_t k = key(cx, cz);
        auto it = std::lower_bound(cells.begin(), cells.end(), k, [](const auto& e, int64_t v) { return e.first < v; });
        for (; it != cells.end() && it->first == k; ++it) f(it->second);
      }
  }
};
BoatGrid grid;

// Drivers winding up or ramming: a run at a target is allowed only while few others have one
// going, and looking through these few is cheaper than through every boat.
std::vector<Ref<ComputerDriver>> attacking;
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
  // Room for every run under way, taken before play so a run never allocates mid-fight.
  if (attacking.capacity() < 64) attacking.reserve(64);
  hazards.reserve(32);  // the level's mines and a boat to keep clear of, without growing in play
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
  const auto runs = [](Mode x) { return x == Mode::WindUp || x == Mode::Ram; };
  if (runs(m) && !runs(mode_)) attacking.emplace_back(this);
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

float ComputerDriver::steerAt(const View& v, vec3 p, float damping) const {
  return clampf((angleTo(p) - v.yawRate * damping) / 30.0f * turnSkill, -1, 1);
}

ComputerDriver::View ComputerDriver::look(const Entity& t, vec3 tv) const {
  View v;
  v.me = entity().position();
  v.tp = t.position();
  v.tv = tv;
  v.to = flat(v.tp - v.me);
  v.dist = glm::length(v.to);
  v.vF = boat_->forwardSpeed();
  v.angle = angleTo(v.tp);
  v.off = std::abs(v.angle);
  if (Rigidbody* rb = boat_->body()) v.yawRate = glm::degrees(rb->angularVelocity().y);
  if (const Rigidbody* rb = t.getComponentInParent<Rigidbody>()) v.tw = rb->angularVelocity().y;
  v.cruise = clampf(speedFactor, 0.1f, 1.0f);
  v.aggr = clampf(aggression, 0, 1);
  v.windUpRange = ramDistance + 20.0f * v.aggr;
  return v;
}

// The autopilot's run: aim where the target will be when the bow gets there, full throttle,
// boost once lined up inside ram range.
void ComputerDriver::driveDirect(const View& v, float dt, Controls& c) {
  // A target hunting this boat shows when it comes: it winds up, then charges straight. Its
  // run, not its swing round, is where it will be, and it is met head-on.
  const ComputerDriver* hunter = current_ ? current_->getComponentInParent<ComputerDriver>() : nullptr;
  const bool huntsMe = hunter && hunter != this && !hunter->target && hunter->currentTarget() &&
                       isTargetPart(hunter->currentTarget(), &entity());
  const bool charging = huntsMe && (hunter->mode() == Mode::WindUp || hunter->mode() == Mode::Ram);
  View run = v;
  if (charging) run.tw = 0;
  const vec3 want = intercept(run);
  // Round a mine rather than through it, and never boost into a target sitting by one.
  const vec3 aim = clearAim(want);
  const bool detour = aim != want;
  // Steer on where the bow will point a moment from now (the yaw rate damps the swing), so
  // it settles on the line instead of spinning past it and sliding.
  const float off = std::abs(angleTo(aim));
  c.steer = steerAt(v, aim, 0.35f);
  if (v.vF < -0.5f) c.steer = -c.steer;  // the rudder works the other way going astern
  // Far off the line: ease off so the turn is tight and the hull stops sliding.
  c.thr = off > 75 && v.vF > 12 ? 0.3f : 1.0f;
  // Close and off the line: slower turns tighter, so a target turning on the spot is not
  // passed by a few metres again and again.
  if (v.dist < 30 && off > 20 && v.vF > 18) c.thr = std::min(c.thr, 0.4f);
  // A target turning hard (a boat circling, or swinging round to meet this one) is caught by
  // coming in at a speed the bow can still follow it at, and boosting only once dead on: at
  // full speed the hull sweeps past outside its turn, and the chase goes round for minutes.
  const bool turning = std::abs(run.tw) > 0.4f;
  if (turning && v.dist < 40 && off > 8 && v.vF > 18) c.thr = 0;
  // Swinging round close by and not coming yet: chasing its tail only goes round in circles.
  // Ease off and face it; it lines up for its run within moments, and that run is met.
  const bool circling = huntsMe && !charging && std::abs(v.tw) > 0.6f && v.dist < 45;
  if (circling) c.thr = std::min(c.thr, v.vF > 6 ? 0.0f : 0.3f);
  const float turnRadius = std::max(std::abs(v.vF), 4.0f) / glm::radians(std::max(boat_->turnRate, 1.0f));
  const bool abeam = off > 60 && v.dist < 2 * turnRadius + 5;
  orbit_ = abeam && !circling ? orbit_ + dt : 0.0f;
  if (orbit_ > 1.5f) {
    orbit_ = 0;
    enter(Mode::Extend, 3.0f);
    return;
  }
  const bool lined = off < (turning ? 8 : 15) && !detour;
  if (mode_ == Mode::Hunt && lined && v.dist < ramDistance) enter(Mode::Ram, 0);
  else if (mode_ == Mode::Ram && !lined) enter(Mode::Hunt, 0);
  c.boost = mode_ == Mode::Ram;
}

// Where to meet the target: along its present turn (a boat circling after a miss is not where
// a straight lead puts it), at the first point this boat can reach as soon as the target.
vec3 ComputerDriver::intercept(const View& v) const {
  const float mySpeed = std::max(std::abs(v.vF), 20.0f);
  // Where the target is after t seconds on its present turn; steps of equal length, so the
  // point moves smoothly with t and the steering does not chatter from frame to frame.
  // A target swinging round towards this boat stops turning once it faces it (it is coming
  // to meet it), so its turn is followed only that far; one turning away may keep circling.
  float turnLeft = 1e9f;
  if (const vec3 tv = flat(v.tv); glm::length(tv) > 1 && v.dist > 1e-3f) {
    const vec3 dir = glm::normalize(tv), toMe = -v.to / v.dist;
    const float side = glm::dot(glm::cross(dir, toMe), kUp);  // > 0: this boat is on its right
    const float toFace = std::acos(clampf(glm::dot(dir, toMe), -1, 1));
    if (side * v.tw > 0) turnLeft = toFace;
  }
  const auto along = [&](float t) {
    const int n = std::max(1, int(std::ceil(t / 0.05f)));
    const float dt = t / float(n);
    const float step = std::abs(v.tw) * dt;
    const quat turn = angleAxis(glm::degrees(v.tw) * dt, kUp);
    vec3 p = v.tp, vel = flat(v.tv);
    float turned = 0;
    for (int i = 0; i < n; ++i) {
      p += vel * dt;
      if (turned + step <= turnLeft) {
        vel = turn * vel;
        turned += step;
      }
    }
    return p;
  };
  float t = clampf(v.dist / mySpeed, 0, 1.5f);
  for (int i = 0; i < 3; ++i) t = clampf(glm::length(flat(along(t) - v.me)) / mySpeed, 0, 1.5f);
  return along(t);
}

// Approach: come in from its own angle, turn tightly for a target abeam, hold off while
// others have their run, and wind up once lined up on a clear run.
void ComputerDriver::hunt(const View& v, Controls& c) {
  const float closing = std::max(8.0f, std::abs(v.vF));
  vec3 aim = v.tp + flat(v.tv) * (clampf(v.dist / closing, 0, 1.5f) * lead_);
  // From afar each driver comes in from its own angle, so a pack does not arrive in a line.
  if (v.dist > v.windUpRange * 1.5f) aim = v.me + angleAxis(flank_, kUp) * (aim - v.me);
  c.steer = steerAt(v, clearAim(aim), 0.3f);
  c.thr = v.cruise;
  // A target abeam inside the turning circle: turn tightly now rather than orbit it.
  const float turnRadius = std::max(std::abs(v.vF), 4.0f) / glm::radians(std::max(boat_->turnRate, 1.0f));
  if (v.off > 70 && v.dist < 3 * turnRadius + 10) {
    enter(Mode::TurnBack, 4.0f);
    return;
  }
  if (v.off > 45 && v.vF > 14) c.thr = 0.5f * v.cruise;
  // Only a few come at the target at once (more the more aggressive they are); the others
  // hold off round it, out of ram range, so the player can read each run.
  if (v.dist < v.windUpRange * 1.3f && !mayAttack(*current_.get())) {
    const vec3 side = glm::cross(kUp, glm::normalize(v.to + vec3(1e-4f, 0, 0))) * circleDir_;
    c.steer = steerAt(v, clearAim(v.me + side * 30.0f - v.to * (v.dist < v.windUpRange ? 0.6f : 0.0f)), 0.3f);
    c.thr = 0.7f * v.cruise;
    return;
  }
  if (mayWindUp(v)) enter(Mode::WindUp, windUpTime);
}

// Near enough, roughly lined up (the slow wind-up brings the bow the rest of the way) and on a
// run that passes no mine: a committed ram cannot swerve round one.
bool ComputerDriver::mayWindUp(const View& v) const {
  return v.dist < v.windUpRange && v.dist > 12 && v.off < 35 && lineClear(v.tp) && mayAttack(*current_.get());
}

// Coiled: slows, brings the bow onto the target and holds it there until the charge.
void ComputerDriver::windUp(const View& v, Controls& c) {
  c.steer = steerAt(v, v.tp + flat(v.tv) * 0.5f, 0.3f);
  c.thr = 0.3f;
  // A wind-up once shown is seen through; only a ram that would start off the line is
  // called off (a charge into empty water teaches the player nothing).
  const bool onLine = v.off < 40 || v.dist < 8;
  if (modeLeft_ <= 0) enter(onLine ? Mode::Ram : Mode::TurnBack, onLine ? chargeTime : 4.0f);
  else if (v.dist > v.windUpRange * 2) enter(Mode::Hunt, 0);
}

// Committed: full ahead with only a little steering, so a target that sees it coming can get
// out of the way.
void ComputerDriver::ram(const View& v, Controls& c) {
  const float commit = 0.15f + 0.3f * v.aggr;
  c.steer = clampf(steerAt(v, v.tp, 0.3f), -commit, commit);
  c.thr = 1;
  c.boost = true;
  const bool behind = glm::dot(flat(entity().forward()), v.to) < 0;
  // The target has moved behind a mine: call the charge off.
  if (modeLeft_ <= 0 || (behind && v.dist > 4) || !lineClear(v.tp)) enter(Mode::TurnBack, 4.0f);
}

// Missed: brake and swing round on full rudder towards the target (round a mine in the way).
void ComputerDriver::turnBack(const View& v, Controls& c) {
  const vec3 aim = clearAim(v.tp);
  c.steer = aim != v.tp ? steerAt(v, aim, 0.3f) : (v.angle >= 0 ? 1.0f : -1.0f);
  c.thr = v.vF > 12 ? -0.4f : 0.5f;
  if (mayWindUp(v)) enter(Mode::WindUp, windUpTime);
  else if (v.off < 30) enter(Mode::Hunt, 0);
  // Chasing each other's tails: run out straight and come back for a run at it.
  else if (modeLeft_ <= 0) enter(Mode::Extend, 2.0f);
}

void ComputerDriver::backOff(Controls& c) {
  c.thr = -0.8f;
  c.steer = -circleDir_ * 0.6f;
  if (modeLeft_ <= 0) enter(Mode::Extend, std::max(0.4f, 1.8f - 1.2f * clampf(aggression, 0, 1)));
}

// After a hit: open the distance, bow away from the target, for the next run-up.
void ComputerDriver::extend(const View& v, Controls& c) {
  c.thr = v.cruise;
  if (v.off < 100) {
    const vec3 away = v.me - (v.dist > 1e-3f ? v.to / v.dist : flat(entity().forward())) * 40.0f;
    const vec3 aim = clearAim(away);
    c.steer = aim != away ? steerAt(v, aim, 0.3f) : (v.angle > 0 ? -1.0f : 1.0f);
  } else {
    c.steer = 0.25f * circleDir_;
  }
  if (modeLeft_ <= 0 || v.dist > v.windUpRange) enter(Mode::TurnBack, 4.0f);
}

// Whether a straight run of `reach` along `dir` passes inside any keep-out.
bool ComputerDriver::headingBlocked(vec3 dir, float reach) const {
  const vec3 me = flat(entity().position());
  for (const vec4& h : hazards) {
    const vec3 p = flat(vec3(h)) - me;
    const float along = glm::dot(p, dir);
    if (along < 0) continue;  // behind, or being left
    if (glm::length(p - dir * std::min(along, reach)) < h.w) return true;
  }
  return false;
}

// Where to steer for `aim` without crossing a keep-out: the aim itself while the straight run
// there is clear, else a point along the heading nearest the wanted one that passes beside
// every hazard in the way. Planning round a mine early is what keeps a sliding hull off it.
vec3 ComputerDriver::clearAim(vec3 aim) const {
  if (hazards.empty()) return aim;
  const vec3 to = flat(aim - entity().position());
  const float len = glm::length(to);
  if (len < 1e-3f) return aim;
  const float reach = std::min(len, 90.0f);
  if (!headingBlocked(to / len, reach)) return aim;
  const vec3 me = flat(entity().position());
  const float want = std::atan2(to.x, to.z);
  float best = 0, bestDev = 1e9f;
  for (const vec4& h : hazards) {
    const vec3 p = flat(vec3(h)) - me;
    const float d = glm::length(p);
    if (d > reach + h.w) continue;
    const float centre = std::atan2(p.x, p.z);
    const float half = d > h.w + 1 ? std::asin(h.w / d) + 0.08f : 1.65f;
    for (float side : {-1.0f, 1.0f}) {
      const float hdg = centre + side * half;
      const vec3 dir(std::sin(hdg), 0, std::cos(hdg));
      if (headingBlocked(dir, std::min(reach, d + h.w))) continue;
      const float dev = std::abs(std::remainder(hdg - want, 2 * glm::pi<float>()));
      if (dev < bestDev) {
        bestDev = dev;
        best = hdg;
      }
    }
  }
  if (bestDev > 1e8f) return aim;  // hemmed in: the last-moment avoidance has to do
  return entity().position() + vec3(std::sin(best), 0, std::cos(best)) * std::max(reach, 25.0f);
}

// Whether another run at `t` may start now: the drivers already winding up or ramming it are
// fewer than this driver's share (one, two from aggression 0.6 on).
bool ComputerDriver::mayAttack(const Entity& t) const {
  const int allowed = aggression >= 0.6f ? 2 : 1;
  // Runs that have ended (or whose driver has gone) drop out of the list here.
  std::erase_if(attacking, [](const Ref<ComputerDriver>& r) {
    const ComputerDriver* d = r.get();
    return !d || (d->mode_ != Mode::WindUp && d->mode_ != Mode::Ram);
  });
  int busy = 0;
  for (const Ref<ComputerDriver>& r : attacking) {
    const ComputerDriver* d = r.get();
    if (d == this || &d->world() != &world() || d->directRam || !d->isActiveAndEnabled()) continue;
    if (d->currentTarget() == &t && d->boat_ && d->boat_->isActiveAndEnabled()) ++busy;
  }
  return busy < allowed;
}

// No hazard within reach of the straight run from here to `to` and on past it for the slide
// after a miss (a committed ram cannot swerve, and a hull at ramming speed does not stop).
bool ComputerDriver::lineClear(vec3 to) const {
  const vec3 a = flat(entity().position());
  vec3 ab = flat(to) - a;
  if (const float len = glm::length(ab); len > 1e-3f) ab *= (len + kRamOverrun) / len;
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
  Entity* t = findTarget();
  Controls c;
  // The boat to keep clear of counts as one more mine for this frame's steering.
  Entity* clear = keepClearRadius > 0 ? keepClear.get() : nullptr;
  if (clear) hazards.push_back(vec4(clear->position(), keepClearRadius));
  drive(t, dt, c);
  keepInArena(t, c);
  if (mode_ != Mode::BackOff && mode_ != Mode::Unstick) avoidBoats(t, c);
  avoidHazards(c);
  if (clear) hazards.pop_back();
  checkStuck(dt, c);
  boat_->setInput(c.thr, c.steer, c.boost);
}

// What the current mode asks for.
void ComputerDriver::drive(Entity* t, float dt, Controls& c) {
  const float cruise = clampf(speedFactor, 0.1f, 1.0f);
  if (!t) {
    // Nothing to hunt: patrol in a wide circle, round the mines.
    const vec3 ahead = entity().position() + angleAxis(25.0f * circleDir_, kUp) * flat(entity().forward()) * 30.0f;
    const vec3 aim = clearAim(ahead);
    c.thr = 0.5f * cruise;
    c.steer = aim == ahead ? 0.3f * circleDir_ : steerTowards(aim);
    if (mode_ != Mode::Unstick) enter(Mode::Hunt, 0);
    return;
  }
  vec3 tv(0);
  if (auto* rb = t->getComponentInParent<Rigidbody>()) tv = rb->velocity();
  const View v = look(*t, tv);
  if (mode_ == Mode::Unstick) {
    c.thr = -1;
    c.steer = -circleDir_;
    if (modeLeft_ <= 0) enter(directRam ? Mode::Hunt : Mode::TurnBack, 4.0f);
    return;
  }
  if (directRam) {
    if (mode_ == Mode::BackOff) {
      c.thr = -0.8f;
      c.steer = -circleDir_ * 0.6f;
      if (modeLeft_ <= 0) enter(Mode::Hunt, 0);
    } else if (mode_ == Mode::Extend) {
      // Circling a target too close to line up on: run out for a proper run-up.
      const vec3 away = v.me - (v.dist > 1e-3f ? v.to / v.dist : flat(entity().forward())) * 40.0f;
      c.thr = cruise;
      c.steer = v.off < 150 ? steerAt(v, clearAim(away), 0.35f) : 0.0f;
      if (modeLeft_ <= 0 || v.dist > 55) enter(Mode::Hunt, 0);
    } else {
      driveDirect(v, dt, c);
    }
    return;
  }
  switch (mode_) {
    case Mode::Hunt: hunt(v, c); break;
    case Mode::WindUp: windUp(v, c); break;
    case Mode::Ram: ram(v, c); break;
    case Mode::TurnBack: turnBack(v, c); break;
    case Mode::BackOff: backOff(c); break;
    case Mode::Extend: extend(v, c); break;
    default: enter(Mode::Hunt, 0); break;
  }
}

// Keep inside the play area: beyond the edge, turn for the centre, unless the hunt has led
// out there (a target out past the edge is still followed, not given up at the line).
void ComputerDriver::keepInArena(Entity* t, Controls& c) const {
  const vec3 fromCentre = flat(entity().position() - arenaCenter);
  const bool targetOutside = t && glm::length(flat(t->position() - arenaCenter)) > arenaRadius;
  if (glm::length(fromCentre) > arenaRadius && !targetOutside && mode_ != Mode::BackOff && mode_ != Mode::Unstick) {
    c.steer = steerTowards(clearAim(arenaCenter));
    c.thr = std::max(c.thr, 0.6f);
  }
}

// The last-moment layer under the planned detours: the hull's actual track (it slides in a
// turn, so the bow is not where it goes) about to cross a mine, or already inside a keep-out,
// brakes and turns away whatever the mode wanted. Reversing is checked the same way.
void ComputerDriver::avoidHazards(Controls& c) const {
  if (hazards.empty()) return;
  const vec3 me = flat(entity().position());
  const vec3 vel = flat(boat_->velocity());
  const float speed = glm::length(vel);
  const vec3 fwd = glm::normalize(flat(entity().forward()) + vec3(1e-5f, 0, 0));
  for (const vec4& h : hazards) {
    const vec3 d = flat(vec3(h)) - me;
    const float r = h.w;
    bool closing = false;
    if (speed > 2) {
      // Closest approach along the present track within the next 1.5 s.
      const vec3 dir = vel / speed;
      const float along = glm::dot(d, dir);
      closing = along > 0 && glm::length(d - dir * std::min(along, speed * 1.5f)) < r * 0.75f;
    }
    if (glm::length(d) >= r && !closing) continue;
    if (closing && glm::dot(vel, fwd) < 0) {
      c.thr = std::max(c.thr, 0.6f);  // backing onto it: drive out ahead
      continue;
    }
    const float lat = glm::dot(glm::cross(fwd, d), kUp);  // > 0: it is on the right
    c.steer = lat > 0 ? -1.0f : 1.0f;
    c.boost = false;
    c.thr = glm::dot(d, fwd) > 0 ? -1.0f : std::max(c.thr, 0.8f);
  }
}

// Steer clear of other boats that are not the target. The autopilot hunts every boat around
// it, so it steers clear of none.
void ComputerDriver::avoidBoats(Entity* t, Controls& c) const {
  if (directRam) return;
  const vec3 me = entity().position();
  const vec3 fwd = glm::normalize(flat(entity().forward()) + vec3(1e-5f, 0, 0));
  float push = 0;
  grid.refresh(world());
  grid.near(me, avoidRadius, [&](BoatController* other) {
    Entity& oe = other->entity();
    if (other == boat_ || (t && (&oe == t || t->isChildOf(&oe) || oe.isChildOf(t)))) return;
    const vec3 d = flat(oe.position() - me);
    const float len = glm::length(d);
    if (len > avoidRadius || len < 1e-3f) return;
    const float ahead = glm::dot(d / len, fwd);
    if (ahead < -0.2f) return;
    const float side = glm::dot(glm::cross(fwd, d / len), kUp);  // > 0: it is on the right
    push += (side > 0 ? -1.0f : 1.0f) * (1 - len / avoidRadius) * (0.5f + ahead);
  });
  c.steer = clampf(c.steer + push * 1.5f, -1, 1);
}

// Stuck: pushing hard and not moving (against a wall, a pier, another boat).
void ComputerDriver::checkStuck(float dt, const Controls& c) {
  if (mode_ != Mode::Unstick && mode_ != Mode::BackOff && c.thr > 0.5f && std::abs(boat_->forwardSpeed()) < 1.5f) {
    stuckTime_ += dt;
    if (stuckTime_ > 1.5f) {
      stuckTime_ = 0;
      enter(Mode::Unstick, 1.0f + random01() * 0.6f);
    }
  } else {
    stuckTime_ = 0;
  }
}

void ComputerDriver::describe() {
  registerEnum<ComputerDriver::Mode>({{"Hunt", 0}, {"Ram", 1}, {"BackOff", 2}, {"Circle", 3}, {"Unstick", 4}, {"Extend", 5}, {"WindUp", 6}, {"TurnBack", 7}});
  TypeBuilder<ComputerDriver>::component("ComputerDriver")
      .field("target", &ComputerDriver::target)
      .field("targetTag", &ComputerDriver::targetTag)
      .field("aggression", &ComputerDriver::aggression)
      .field("speedFactor", &ComputerDriver::speedFactor)
      .field("turnSkill", &ComputerDriver::turnSkill)
      .field("ramDistance", &ComputerDriver::ramDistance)
      .field("backOffTime", &ComputerDriver::backOffTime)
      .field("circleTime", &ComputerDriver::circleTime)
      .field("windUpTime", &ComputerDriver::windUpTime)
      .field("chargeTime", &ComputerDriver::chargeTime)
      .field("arenaCenter", &ComputerDriver::arenaCenter)
      .field("arenaRadius", &ComputerDriver::arenaRadius)
      .field("avoidRadius", &ComputerDriver::avoidRadius)
      .field("seed", &ComputerDriver::seed)
      .computed("mode", [](ComputerDriver& d) { return d.mode(); })
      .computed("hits", [](ComputerDriver& d) { return int32_t(d.hits()); })
      .computed("windUpProgress", [](ComputerDriver& d) { return d.windUpProgress(); })
      .staticField("autopilotPlayer", &vehicleConfig().autopilot);
}

}  // namespace iw
