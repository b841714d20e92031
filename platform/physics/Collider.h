#pragma once
// Collider shapes. A collider belongs to the nearest rigid body on its entity or above it (the
// body's solid colliders form one compound shape); with no body above it, it is static. Scale of
// the collider's entity (and its parents) is baked into the shape.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class Entity;
class Rigidbody;
class PhysicsSystem;
namespace physics_detail {
struct ColliderState;
struct Access;
}  // namespace physics_detail

// Friction and bounciness of a collider; a pair uses the average of both sides.
struct PhysicsMaterial {
  static void describe();  // registers this type, its fields and its operations
  float friction = 0.6f;
  float bounciness = 0.0f;
};

// Triangle data for mesh colliders: positions and three indices per triangle (indices may be
// empty for a convex hull of the points).
struct PhysicsMesh {
  std::vector<vec3> positions;
  std::vector<uint32_t> indices;
};

struct ContactPoint {
  vec3 point{0};
  vec3 normal{0};        // points from the partner toward this collider
  float separation = 0;  // negative when the shapes overlap
  float impulse = 0;     // normal impulse the solver applied at this point in the step
};

// What a contact hook receives, seen from the receiving side. The pointers are valid during the
// hook only; keep Ref<> handles to hold on to them.
struct Contact {
  Entity* partner = nullptr;            // the entity of the partner's collider
  Collider* partnerCollider = nullptr;
  Rigidbody* partnerBody = nullptr;     // null for a static partner
  Collider* thisCollider = nullptr;
  Rigidbody* thisBody = nullptr;
  // Linear velocity of the partner's body minus this side's, as the pair had it before the step
  // was solved; its length is the impact speed (the same on both sides).
  vec3 relativeVelocity{0};
  vec3 impulse{0};  // total impulse the step applied to this side
  std::vector<ContactPoint> points;
  float speed() const { return glm::length(relativeVelocity); }
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool t);
  // Collision layer 0..31; which layers meet is set in assets/data/Physics.json.
  int32_t layer() const { return layer_; }
  void setLayer(int32_t l);
  const PhysicsMaterial& material() const { return material_; }
  void setMaterial(const PhysicsMaterial& m);
  // Offset of the shape in the entity's local frame (scaled with it).
  vec3 center() const { return center_; }
  void setCenter(vec3 c);

  // The body whose compound (or trigger set) holds this collider; null while static or out of
  // the world.
  Rigidbody* attachedRigidbody() const;
  // In the physics world now (active, enabled, with a usable shape).
  bool inWorld() const;
  // World-space axis-aligned bounds of the shape as placed now (both zero when out of the world).
  void bounds(vec3& min, vec3& max) const;
  // Order in which colliders entered the world; queries and events sort by it.
  uint64_t serial() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  // Rebuilds the shape after a size change.
  void shapeChanged();
  // The fields every collider shares, for the colliders' own describe functions.
  template <class T>
  static TypeBuilder<T>& describeShared(TypeBuilder<T>& b);

 private:
  friend struct physics_detail::Access;
  friend class PhysicsSystem;
  bool isTrigger_ = false;
  int32_t layer_ = 0;
  PhysicsMaterial material_;
  vec3 center_{0};
  std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider : public Collider {
 public:
  static void describe();  // registers this type, its fields and its operations
  vec3 size() const { return size_; }
  void setSize(vec3 s);
  // Centre and size from local bounds (a mesh's, for instance).
  void fitBounds(vec3 localMin, vec3 localMax);

 private:
  friend struct physics_detail::Access;
  vec3 size_{1};
};

class SphereCollider : public Collider {
 public:
  static void describe();  // registers this type, its fields and its operations
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  friend struct physics_detail::Access;
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  static void describe();  // registers this type, its fields and its operations
  enum class Axis { X = 0, Y = 1, Z = 2 };
  float radius() const { return radius_; }
  void setRadius(float r);
  // Total length including both caps.
  float height() const { return height_; }
  void setHeight(float h);
  Axis direction() const { return direction_; }
  void setDirection(Axis a);

 private:
  friend struct physics_detail::Access;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
};

// A convex hull of the mesh's points, or (convex off) the triangles themselves. Triangle meshes
// work on static colliders only; on a rigid body the hull is used instead. Without a mesh set in
// code, the mesh comes from the entity's renderer through PhysicsSystem::setMeshSource.
class MeshCollider : public Collider {
 public:
  static void describe();  // registers this type, its fields and its operations
  const PhysicsMesh& mesh() const { return mesh_; }
  void setMesh(PhysicsMesh m);
  bool convex() const { return convex_; }
  void setConvex(bool c);

 private:
  friend struct physics_detail::Access;
  PhysicsMesh mesh_;
  bool convex_ = false;
};

}  // namespace iw
