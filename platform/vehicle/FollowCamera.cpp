#include "platform/vehicle/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/DriveControls.h"
#include "platform/vehicle/WaterSurface.h"
#include "platform/vehicle/VehicleConfig.h"

namespace iw {

namespace {
float blend(float rate, float dt) { return 1.0f - std::exp(-rate * dt); }

bool partOf(const Entity* e, const Entity& root) {
  for (; e; e = e->parent())
    if (e == &root) return true;
  return false;
}

// The highest water around the eye: the near plane reaches about a metre out, so a crest
// beside or in front of the camera must not cut through the view either.
float waterAround(vec3 p, vec3 heading) {
  const vec3 side = glm::cross(kUp, heading);
  float h = WaterSurface::height(p);
  for (vec3 o : {heading, -heading, side, -side}) h = std::max(h, WaterSurface::height(p + o));
  return h;
}
}  // namespace

void FollowCamera::Shake(float strength) { shake_ = std::max(shake_, strength * shakeScale); }

void FollowCamera::start() { shakeScale = DriveSettings::cameraShake(world()); }

Entity* FollowCamera::findTarget() {
  if (Entity* t = target.get()) return t;
  if (Entity* c = current_.get(); c && c->activeInHierarchy()) return c;
  const std::string& tag = vehicleConfig().playerTag;
  current_ = tag.empty() ? nullptr : world().findWithTag(tag);
  placed_ = placed_ && current_.get() != nullptr;
  return current_.get();
}

void FollowCamera::lateUpdate() {
  Entity* t = findTarget();
  if (!t) return;
  const float dt = world().time().deltaTime;
  BoatController* boat = t->getComponentInParent<BoatController>();
  // The drawn pose, not the stepped one: the boat must sit still in view between physics steps.
  const vec3 tp = t->renderPosition();

  // Heading from the boat's bow, flattened; kept when the boat points straight up or down.
  vec3 f = t->renderForward();
  f.y = 0;
  if (glm::length(f) > 0.2f) f = glm::normalize(f);
  else f = heading_;
  const float spd = boat ? std::max(0.0f, boat->forwardSpeed()) : 0.0f;

  const bool snap = !placed_ && snapOnStart;
  heading_ = snap ? f : glm::normalize(glm::mix(heading_, f, blend(rotationSmoothing * 0.6f, dt)) + vec3(1e-6f, 0, 0));
  const float dist = distance + spd * speedPullBack;
  vec3 want = tp - heading_ * dist + vec3(0, height, 0);
  const vec3 lookWant = tp + heading_ * (lookAhead + spd * 0.15f) + vec3(0, lookHeight, 0);

  // Smoothed as an offset from the boat, so a fast boat is not left behind by the smoothing.
  vec3 pos = snap ? want : tp + glm::mix(entity().position() - prevTarget_, want - tp, blend(positionSmoothing, dt));
  prevTarget_ = tp;
  look_ = snap ? lookWant : glm::mix(look_, lookWant, blend(rotationSmoothing, dt));
  placed_ = true;

  // Geometry between the boat and the eye: come in front of it at once; the position
  // smoothing eases the camera back out once it is gone.
  const vec3 pivot = tp + vec3(0, lookHeight, 0);
  vec3 toEye = pos - pivot;
  const float eyeDist = glm::length(toEye);
  if (eyeDist > 1e-3f) {
    toEye /= eyeDist;
    // Nearest hits one after another, stepping past the boat's own colliders (no list per frame).
    float from = 0;
    RaycastHit h;
    for (int i = 0; i < 4 && Physics::raycast(pivot + toEye * from, toEye, h, eyeDist + wallClearance - from, kAllLayers, QueryTriggers::Ignore); ++i) {
      const float at = from + h.distance;
      if (partOf(h.entity(), *t) || (boat && partOf(h.entity(), boat->entity()))) {
        from = at + 0.05f;
        continue;
      }
      pos = pivot + toEye * std::max(0.0f, std::min(eyeDist, at - wallClearance));
      break;
    }
  }

  const float floor = waterAround(pos, heading_) + waterClearance;
  if (pos.y < floor) pos.y = floor;

  if (boat && boat->impactCount() != seenImpacts_) {
    if (seenImpacts_ >= 0) Shake(boat->lastImpactSpeed() * shakeOnImpact);
    seenImpacts_ = boat->impactCount();
  }
  vec3 jolt(0);
  if (shake_ > 1e-3f && dt > 0) {
    shakeTime_ += dt;
    jolt = vec3(std::sin(shakeTime_ * 57.0f), std::sin(shakeTime_ * 43.0f + 1.3f), std::sin(shakeTime_ * 61.0f + 2.1f)) * shake_;
    shake_ *= std::exp(-6.0f * dt);
  }
  const vec3 eye = pos;
  vec3 dir = look_ + jolt - eye;
  if (glm::length(dir) < 1e-3f) dir = heading_;
  entity().setPositionAndRotation(eye, lookRotation(glm::normalize(dir), kUp));
}

void FollowCamera::describe() {
  TypeBuilder<FollowCamera>::component("FollowCamera")
      .field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookAhead", &FollowCamera::lookAhead)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("speedPullBack", &FollowCamera::speedPullBack)
      .field("positionSmoothing", &FollowCamera::positionSmoothing)
      .field("rotationSmoothing", &FollowCamera::rotationSmoothing)
      .field("waterClearance", &FollowCamera::waterClearance)
      .field("shakeOnImpact", &FollowCamera::shakeOnImpact)
      .field("snapOnStart", &FollowCamera::snapOnStart)
      .op("Shake", &FollowCamera::Shake);
}

}  // namespace iw
