#include "game/freemode/RampDeck.h"

#include <algorithm>

#include "game/GameTags.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

namespace {
constexpr float kGravity = 9.81f;
}

vec3 RampDeck::push(vec3 f, vec3 up, vec3 boatForward, float along, float throttle, float top, float acceleration,
                    float minUp, float minHeading) {
  if (up.y < minUp || throttle <= 0.01f || glm::dot(boatForward, f) < minHeading) return vec3(0);
  const float cap = top * std::min(throttle, 1.0f);
  // As the water would: full acceleration well below the boat's speed, easing off toward it,
  // and the share of gravity that pulls it back down the slope held off while it is driven.
  const float a = acceleration * throttle * std::clamp((cap - along) / std::max(0.15f * top, 0.5f), 0.0f, 1.0f);
  const float hold = along < cap ? kGravity * std::max(f.y, 0.0f) : 0.0f;
  return f * (a + hold);
}

void RampDeck::drive(const Contact& c) {
  Rigidbody* body = c.partnerBody;
  if (!body) return;
  Entity& boat = body->entity();
  if (boat.tag != tags::Player) return;
  BoatController* bc = boat.getComponent<BoatController>();
  if (!bc || !bc->isActiveAndEnabled()) return;
  const Entity& deck = entity();
  const vec3 f = deck.forward();
  const float top = bc->boosting() ? bc->topSpeed * bc->boostSpeed : bc->topSpeed;
  const float acc = bc->acceleration * (bc->boosting() ? bc->boostAcceleration : 1.0f);
  const vec3 up = deck.up();
  const vec3 a = push(f, up, boat.forward(), glm::dot(body->velocity(), f), bc->throttle, top, acc, minUp, minHeading);
  if (a == vec3(0)) return;
  // Held to a steep deck as hard as to a flat one, and pitched along it: the kink at the foot of
  // a steep ramp would otherwise throw the hull off the deck it should climb.
  body->addForce(a - up * (kGravity * (1 - up.y)), ForceMode::Acceleration);
  const vec3 side = glm::cross(up, f);
  const vec3 nose = boat.forward();
  const float pitchError = glm::dot(glm::cross(nose, f), side);  // sine of the angle, about the deck's side axis
  vec3 av = body->angularVelocity();
  av += side * (pitchError * alignRate - glm::dot(av, side)) * 0.5f;
  body->setAngularVelocity(av);
}

void RampDeck::describe() {
  TypeBuilder<RampDeck>::component("RampDeck")
      .field("minUp", &RampDeck::minUp)
      .field("minHeading", &RampDeck::minHeading)
      .field("alignRate", &RampDeck::alignRate);
}

}  // namespace iw
