#pragma once
// A push zone: a box trigger (for example along the edge of the play area) that keeps pushing
// the player's vehicle with a constant acceleration while it stays inside.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class Rigidbody;

// The push direction. Each pair takes an axis and then its negation; the Global axes are fixed,
// the Local ones the vehicle's own and the Ref ones those of the zone's reference entity.
enum class CollisionSide : int32_t {
  GlobalLeft = 0,
  GlobalRight,
  GlobalForward,
  GlobalBackward,
  GlobalUp,
  GlobalDown,
  LocalLeft,
  LocalRight,
  LocalForward,
  LocalBackward,
  LocalUp,
  LocalDown,
  RefLeft,
  RefRight,
  RefForward,
  RefBackward,
  RefUp,
  RefDown,
};

class MyBarrierEffecter : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  iw::Ref<Entity> Ref;  // reference entity of the Ref directions
  CollisionSide collisionSide = CollisionSide::GlobalLeft;
  iw::Ref<Rigidbody> playerRigid;  // found on the first push and kept

  void onTriggerStay(Collider& other) override;

  float pushForce() const { return force; }
  // The vector handed to the body, before the body reads it in its own frame. False when the
  // setting needs a reference entity and there is none (then nothing is pushed).
  static bool direction(CollisionSide side, const Entity& body, const Entity* ref, vec3& out);

 private:
  float force = 50;  // an acceleration, whatever the vehicle's mass
};

}  // namespace iw
