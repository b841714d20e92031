#pragma once

namespace iw {

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and the
// PhysicsMaterial / PhysicsSettings records for scene and data files. Safe to call twice.
void registerPhysicsTypes();

}  // namespace iw
