/*
 * Feeds the physics component and record descriptions to the type registry in a fixed order; a
 * static flag turns later calls into no-ops.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace iw {

void registerPhysicsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  PhysicsMaterial::describe();
  PhysicsSettings::describe();
  Rigidbody::describe();
  BoxCollider::describe();
  SphereCollider::describe();
  CapsuleCollider::describe();
  MeshCollider::describe();
}

}  // namespace iw
