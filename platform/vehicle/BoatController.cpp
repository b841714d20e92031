#include "platform/vehicle/BoatController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/WaterSurface.h"
#include "platform/vehicle/VehicleConfig.h"

namespace iw {

namespace {
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Share of a change that happens within dt at `rate` per second, frame-rate independent.
float blend(float rate, float dt) { return 1.0f - std::exp(-rate * dt); }
}  // namespace

void BoatController::setInput(float t, float s, bool b) {
  throttle = clampf(std::isfinite(t) ? t : 0, -1, 1);
  steering = clampf(std::isfinite(s) ? s : 0, -1, 1);
  boost = b;
}

Rigidbody* BoatController::body() const { return body_.get(); }

vec3 BoatController::velocity() const { return body_ ? body_->velocity() : vec3(0); }

float BoatController::speed() const { return glm::length(velocity()); }

float BoatController::forwardSpeed() const {
  vec3 f = entity().forward();
  f.y = 0;
  const float l = glm::length(f);
  return l > 1e-4f ? glm::dot(velocity(), f / l) : 0.0f;
}

void BoatController::buildPoints() {
  points_ = buoyancyPoints;
  if (!points_.empty()) return;
  // Two rows of four under the hull, narrower towards the bow, at the draft below the waterline.
  const float hx = hullSize.x * 0.5f, hz = hullSize.z * 0.5f;
  const float zs[4] = {-0.85f, -0.3f, 0.25f, 0.7f};
  const float xs[4] = {0.8f, 0.8f, 0.7f, 0.4f};
  for (int i = 0; i < 4; ++i)
    for (float side : {-1.0f, 1.0f}) points_.push_back(vec3(side * hx * xs[i], -draft, zs[i] * hz));
}

void BoatController::awake() {
  body_ = getComponent<Rigidbody>();
  if (!body_) log::warn("{}: BoatController needs a Rigidbody on the same entity; the boat will not move", entity().path());
  if (draft <= 0.01f) {
    log::warn("{}: BoatController draft {} is too small; using 0.05", entity().path(), draft);
    draft = 0.05f;
  }
  buildPoints();
  if (body_) {
    // A low centre of mass keeps boats upright after jumps and hits.
    body_->setCenterOfMass(vec3(0, -draft * 0.6f, 0));
  }
}

void BoatController::start() {
  const VehicleConfig& cfg = vehicleConfig();
  if (cfg.autopilot && !cfg.playerTag.empty() && entity().tag == cfg.playerTag) ComputerDriver::enableAutopilot(entity());
}

namespace {
std::vector<BoatController*>& boatList() {
  static std::vector<BoatController*> list;
  return list;
}
}  // namespace

const std::vector<BoatController*>& BoatController::enabledBoats() { return boatList(); }

void BoatController::onEnable() { boatList().push_back(this); }

void BoatController::onDisable() {
  std::erase(boatList(), this);
  throttle = steering = 0;
  boost = false;
}

void BoatController::onContactEnter(const Contact& c) {
  const float s = c.speed();
  if (s < 3) return;
  lastImpactSpeed_ = s;
  lastImpactTime_ = world().time().time;
  ++impacts_;
}

void BoatController::fixedUpdate() { applyWaterForces(world().time().deltaTime); }

// What one physics step of the water works with: the body's state at the start of the step and
// what the earlier phases found (the wet share, the heading, the speed along it).
struct BoatController::WaterStep {
  Rigidbody* rb;
  float dt, g, gw, m;
  vec3 pos;
  quat rot;
  vec3 up;
  size_t n;
  vec3 v;
  float w = 0;     // wet share of the points
  vec3 fwd{0}, right{0};
  float vF = 0;    // speed along the heading before this step's drag
};

void BoatController::applyWaterForces(float dt) {
  Rigidbody* rb = body_.get();
  if (!rb || rb->isKinematic() || dt <= 0) return;
  const PhysicsSystem* ps = PhysicsSystem::of(world());
  const float g = ps && rb->useGravity() ? std::max(0.0f, -ps->gravity().y) : (ps ? 0.0f : 9.81f);
  const float gw = std::max(g, 9.81f);  // the water's own scale: buoyancy works on a boat without gravity too
  const quat rot = rb->rotation();
  WaterStep s{rb, dt, g, gw, rb->mass(), rb->position(), rot, rot * kUp, points_.size(), rb->velocity()};

  // ---- launches: a rise our own forces did not make came from a ramp, a blast or a push, and
  // the water lets such a boat fly until it is back down
  if (!std::isnan(predictedRise_) && s.v.y - predictedRise_ > launchKick) launched_ = true;

  const float forceY = applyBuoyancy(s);
  findHeading(s);
  updateNitro(dt);
  applyDrag(s);
  applyThrust(s);
  predictedRise_ = s.v.y + dt * (forceY / s.m - g);
  steerAndRight(s);
}

// Buoyancy: a damped spring per point, so the waterline sits `draft` above the points.
// Returns the vertical force the water applied.
float BoatController::applyBuoyancy(WaterStep& s) {
  Rigidbody* rb = s.rb;
  const float dt = s.dt, g = s.g, gw = s.gw, m = s.m;
  const vec3 pos = s.pos;
  const quat rot = s.rot;
  const size_t n = s.n;
  const vec3 v = s.v;
  // At speed the hull planes: the water pushes harder, so it rides higher and follows the
  // waves more tightly.
  const float plane = 1.0f + (planingSpeed > 0 ? std::abs(glm::dot(v, rot * kForward)) / planingSpeed : 0.0f);
  const float share = n ? m * gw / float(n) : 0.0f;
  const float k = share / draft * plane;
  const float omega = std::sqrt(gw / draft * plane);
  const float c = buoyancyDamping * 2.0f * m * omega / float(std::max<size_t>(n, 1));
  int wet = 0;
  if (surfaceHeights_.size() != n) surfaceHeights_.assign(n, std::nanf(""));
  pointForces_.assign(n, 0.0f);
  float lift = 0, hold = 0;
  for (size_t i = 0; i < n; ++i) {
    const vec3 wp = pos + rot * points_[i];
    const float h = WaterSurface::height(wp);
    // How fast the surface under this point rises or falls, as the point sees it (waves
    // passing and the boat running over them): the damping works against the motion relative
    // to the water, so a boat rides up a swell instead of ploughing under it. Only up to
    // waveFollow: a steep crest under a fast boat would throw it into the air.
    const float prev = surfaceHeights_[i];
    const float surfaceRise = std::isnan(prev) ? 0.0f : clampf((h - prev) / dt, -25, waveFollow);
    surfaceHeights_[i] = h;
    const float depth = h - wp.y;
    if (depth <= 0) {
      // A dry point close above the water is held down to it (arcade water: boats run on the
      // sea, not over it); upright, at the point, so a bow in the air comes down first.
      if (!launched_ && depth > -3.0f) hold += m * waterHold / float(n);
      continue;
    }
    ++wet;
    float f = std::min(k * depth, maxBuoyancy * share);
    f -= c * (rb->pointVelocity(wp).y - surfaceRise);
    f = std::max(f, -share);  // water holds a rising hull back, it does not pull it under
    pointForces_[i] = f;
    lift += f;
  }
  submerged_ = n ? float(wet) / float(n) : 0.0f;
  s.w = submerged_;
  // The water lifts the hull no faster than waveFollow (a launched boat is left alone).
  float scale = 1;
  const float liftCap = m * ((waveFollow - v.y) / dt + g);
  if (!launched_ && lift > 0 && lift > liftCap) scale = std::max(0.0f, liftCap) / lift;
  pushPoints(s, scale, hold);
  if (launched_ && s.w >= 0.25f && v.y <= 0) launched_ = false;  // back down in the water
  return lift * scale - hold;
}

// Applies this step's point forces, and the hold on the dry points near the water.
void BoatController::pushPoints(const WaterStep& s, float scale, float hold) {
  Rigidbody* rb = s.rb;
  const float m = s.m;
  const size_t n = s.n;
  for (size_t i = 0; i < n; ++i) {
    if (pointForces_[i] == 0.0f) {
      if (hold > 0 && s.up.y > 0.7f) {
        const vec3 wp = s.pos + s.rot * points_[i];
        // The surface under this point was just measured in applyBuoyancy.
        if (surfaceHeights_[i] - wp.y > -3.0f) rb->addForceAtPosition(vec3(0, -m * waterHold / float(n), 0), wp, ForceMode::Force);
      }
      continue;
    }
    rb->addForceAtPosition(vec3(0, pointForces_[i] * scale, 0), s.pos + s.rot * points_[i], ForceMode::Force);
  }
  // Tipped far over, the hold pulls at the centre: at the points it would roll the boat further.
  if (hold > 0 && s.up.y <= 0.7f) rb->addForce(vec3(0, -hold, 0), ForceMode::Force);
}

// The heading in the water plane.
void BoatController::findHeading(WaterStep& s) const {
  vec3 fwd3 = s.rot * kForward;
  vec3 fwd(fwd3.x, 0, fwd3.z);
  const float fl = glm::length(fwd);
  s.fwd = fl > 1e-3f ? fwd / fl : vec3(0, 0, 1);
  s.right = glm::cross(kUp, s.fwd);
}

void BoatController::updateNitro(float dt) {
  boosting_ = boost && throttle > 0.1f && nitro_ > 0 && nitroCapacity > 0;
  if (boosting_) nitro_ = std::max(0.0f, nitro_ - dt / nitroCapacity);
  else nitro_ = std::min(1.0f, nitro_ + nitroRecharge * dt);
}

// Drag: the keel grips sideways; part of the lost slip carries on forward, so turns keep
// their speed.
void BoatController::applyDrag(WaterStep& s) {
  const float w = s.w, dt = s.dt;
  const vec3 fwd = s.fwd, right = s.right;
  float vF = glm::dot(s.v, fwd), vL = glm::dot(s.v, right);
  s.vF = vF;
  if (w > 0) {
    const float vL2 = vL * std::exp(-lateralDrag * w * dt);
    const float carried = std::abs(vL - vL2) * 0.4f;
    const float vF2 = vF * std::exp(-forwardDrag * w * dt) + (vF >= 0 ? carried : -carried);
    s.v += right * (vL2 - vL) + fwd * (vF2 - vF);
    s.rb->setVelocity(s.v);
  }
}

// Thrust, only with the propeller in the water; level, so a raised bow does not lift the
// boat out of the water.
void BoatController::applyThrust(const WaterStep& s) {
  const float w = s.w, vF = s.vF;
  const vec3 stern = s.pos + s.rot * thrustPoint;
  sternInWater_ = WaterSurface::height(stern) - stern.y > -0.25f;
  if (!sternInWater_ || !(std::abs(throttle) > 0.01f)) return;
  const float top = boosting_ ? topSpeed * boostSpeed : topSpeed;
  const float acc = acceleration * (boosting_ ? boostAcceleration : 1.0f);
  float a = 0;
  if (throttle > 0) {
    const float cap = top * throttle;
    a = acc * throttle * clampf((cap - vF) / std::max(0.15f * top, 0.5f), 0, 1);
    if (vF > 0 && vF < cap) a += forwardDrag * w * vF;  // hold the speed against the drag
  } else if (vF > 0.5f) {
    a = acc * 1.3f * throttle;  // braking
  } else {
    const float cap = reverseSpeed * -throttle;
    a = acc * 0.6f * throttle * clampf((cap + vF) / std::max(0.15f * reverseSpeed, 0.5f), 0, 1);
    if (vF < 0 && -vF < cap) a += forwardDrag * w * vF;
  }
  s.rb->addForce(s.fwd * (a * s.m), ForceMode::Force);
}

// Rudder and righting.
void BoatController::steerAndRight(const WaterStep& s) {
  Rigidbody* rb = s.rb;
  const float w = s.w, dt = s.dt, vF = s.vF;
  const vec3 up = s.up, v = s.v, fwd = s.fwd;
  vec3 av = rb->angularVelocity();
  const float yawNow = av.y;
  vec3 tilt = av - vec3(0, yawNow, 0);
  float yaw = yawNow;
  if (w > 0) {
    const float bite = clampf(std::abs(vF) / std::max(turnSpeed, 0.1f), 0.25f, 1.0f);
    const float dir = vF >= -0.5f ? 1.0f : -1.0f;
    const float want = glm::radians(steering * turnRate * bite * dir * (boosting_ ? 0.85f : 1.0f));
    yaw += (want - yawNow) * blend(yawGrip * w, dt);
    tilt *= std::exp(-angularDrag * w * dt);
  }
  // Righting: hard over in the water (or lying still on something), and gently toward level
  // in the air so a boat thrown by a ramp or a blast comes down on its keel.
  const bool capsizing = up.y < 0.5f && (w > 0 || glm::length(v) < 2);
  const float rate = capsizing ? uprightStrength : (w == 0 ? airLevelling : 0.0f);
  if (rate > 0 && up.y < 0.999f) {
    vec3 axis = glm::cross(up, kUp);
    const float al = glm::length(axis);
    axis = al > 1e-3f ? axis / al : fwd;  // upside down: roll over about the heading
    const float angle = std::acos(clampf(up.y, -1, 1));
    const float want = rate * angle;
    const float now = glm::dot(tilt, axis);
    tilt += axis * (want - now) * blend(capsizing ? 6.0f : 3.0f, dt);
  }
  rb->setAngularVelocity(tilt + vec3(0, yaw, 0));
}

void BoatController::update() {
  const float dt = world().time().deltaTime;
  if (Entity* mdl = model.get()) {
    const float target = -steering * lean * clampf(std::abs(forwardSpeed()) / std::max(topSpeed, 1.0f), 0, 1);
    const float prev = leanNow_;
    leanNow_ += (target - leanNow_) * blend(4.0f, dt);
    // Apply the change only, so an authored model rotation is kept.
    mdl->setLocalRotation(mdl->localRotation() * angleAxis(leanNow_ - prev, kForward));
  }
  if (AudioSource* a = engineAudio.get()) {
    const float s = clampf(speed() / std::max(topSpeed, 1.0f), 0, 1.5f);
    a->pitch = 0.65f + 0.8f * s + 0.2f * std::abs(throttle) + (boosting_ ? 0.25f : 0.0f);
    a->volume = 0.3f + 0.35f * std::abs(throttle) + 0.2f * s;
    if (!a->isPlaying() && a->clip && a->isActiveAndEnabled()) a->play();
  }
}

void BoatController::describe() {
  TypeBuilder<BoatController>::component("BoatController")
      .field("topSpeed", &BoatController::topSpeed)
      .field("acceleration", &BoatController::acceleration)
      .field("reverseSpeed", &BoatController::reverseSpeed)
      .field("turnRate", &BoatController::turnRate)
      .field("turnSpeed", &BoatController::turnSpeed)
      .field("boostSpeed", &BoatController::boostSpeed)
      .field("boostAcceleration", &BoatController::boostAcceleration)
      .field("nitroCapacity", &BoatController::nitroCapacity)
      .field("nitroRecharge", &BoatController::nitroRecharge)
      .field("lean", &BoatController::lean)
      .field("hullSize", &BoatController::hullSize)
      .field("buoyancyPoints", &BoatController::buoyancyPoints)
      .field("draft", &BoatController::draft)
      .field("buoyancyDamping", &BoatController::buoyancyDamping)
      .field("maxBuoyancy", &BoatController::maxBuoyancy)
      .field("planingSpeed", &BoatController::planingSpeed)
      .field("forwardDrag", &BoatController::forwardDrag)
      .field("lateralDrag", &BoatController::lateralDrag)
      .field("angularDrag", &BoatController::angularDrag)
      .field("yawGrip", &BoatController::yawGrip)
      .field("thrustPoint", &BoatController::thrustPoint)
      .field("uprightStrength", &BoatController::uprightStrength)
      .field("waveFollow", &BoatController::waveFollow)
      .field("waterHold", &BoatController::waterHold)
      .field("launchKick", &BoatController::launchKick)
      .field("airLevelling", &BoatController::airLevelling)
      .field("model", &BoatController::model)
      .field("engineAudio", &BoatController::engineAudio)
      .field("throttle", &BoatController::throttle)
      .field("steering", &BoatController::steering)
      .field("boost", &BoatController::boost)
      .computed("speed", [](BoatController& b) { return b.speed(); })
      .computed("forwardSpeed", [](BoatController& b) { return b.forwardSpeed(); })
      .computed("nitro", [](BoatController& b) { return b.nitro(); })
      .computed("boosting", [](BoatController& b) { return b.boosting(); })
      .computed("submerged", [](BoatController& b) { return b.submergedFraction(); })
      .op("setInput", &BoatController::setInput);
}

}  // namespace iw
