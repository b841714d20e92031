#pragma once
// A short-lived effect part (fireball, flash): grows from startScale to endScale over its
// lifetime in game time, then removes its entity.
#include "platform/core/Component.h"

namespace iw {

class EffectLifetime : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float lifetime = 1.0f;
  float startScale = 1.0f;
  float endScale = 1.0f;

  void start() override;
  void update() override;

 private:
  float age_ = 0;
};

// Shatters the ExplodeMesh on its entity `delay` seconds of game time after it starts: the wreck
// of a destroyed vessel in its death effect.
class ShatterOnStart : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float delay = 0;

  void start() override;
  void Shatter();
};

}  // namespace iw
