#pragma once
// A bomb's blast: a trigger that destroys every player or enemy collider entity it meets during
// its 5 seconds, whatever their health, shield or boost, and reports each one to the level
// manager 3 seconds later.
#include "platform/core/Component.h"

namespace iw {

class HealthBar;

class BombBlast : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr float kLifetime = 5.0f;
  static constexpr float kReportDelay = 3.0f;

  void start() override;
  void onTriggerEnter(Collider& other) override;

  void DisableObject();
  void OnPlayerDestroy();
  void OnEnemyDestroy();

 private:
  bool destroyVessel(Entity& e);
};

}  // namespace iw
