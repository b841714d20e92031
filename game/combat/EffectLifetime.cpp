/*
 * Drives timed effect parts: one component scales its entity up and removes it, the other triggers
 * a mesh break after a delay. Both set their timing in start.
 */
#include "game/combat/EffectLifetime.h"

#include "game/combat/ExplodeMesh.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace iw {

void EffectLifetime::start() {
  age_ = 0;
  entity().setLocalScale(vec3(startScale));
  world().destroy(&entity(), lifetime);
}

void EffectLifetime::update() {
  age_ += world().time().deltaTime;
  // A zero or negative lifetime goes straight to the end scale and avoids the division.
  const float t = lifetime > 0 ? clamp01(age_ / lifetime) : 1.0f;
  // Fast at first, settling towards the end, like a fireball spreading.
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  // Halfway through, t is 0.5 and eased 0.75, so a growth from 1 to 5 already stands at 4.
  entity().setLocalScale(vec3(lerp(startScale, endScale, eased)));
}

void ShatterOnStart::start() { invoke("Shatter", delay); }

void ShatterOnStart::Shatter() {
  if (ExplodeMesh* m = getComponent<ExplodeMesh>()) m->DivideMesh();
}

void EffectLifetime::describe() {
  TypeBuilder<EffectLifetime>::component("EffectLifetime")
      .field("lifetime", &EffectLifetime::lifetime)
      .field("startScale", &EffectLifetime::startScale)
      .field("endScale", &EffectLifetime::endScale);
}

void ShatterOnStart::describe() {
  TypeBuilder<ShatterOnStart>::component("ShatterOnStart").field("delay", &ShatterOnStart::delay).op("Shatter", &ShatterOnStart::Shatter);
}

}  // namespace iw
