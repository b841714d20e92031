#pragma once
// Collider shapes. A collider belongs to the nearest rigid body on its entity or above it (the
// body's solid colliders form one compound shape); with no body above it, it is static.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class RigidBody;
class PhysicsWorld;
struct PhysicsTypes;
namespace physics_detail {
struct ColliderState;
struct Bridge;
}  // namespace physics_detail

// Friction and bounciness of a collider; a pair uses the average of both sides.
struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
};

// Triangle data for mesh colliders: positions and three indices per triangle. The renderer's
// meshes convert to this.
struct PhysicsMesh {
  std::vector<vec3> positions;
  std::vector<int32_t> indices;
};

struct ContactPoint {
  vec3 point{0};
  vec3 normal{0};       // points from the partner toward this collider
  float separation = 0;  // negative when the shapes overlap
  float impulse = 0;
};

// What a contact hook receives, seen from the receiving side. The pointers are valid during
// the hook only.
struct Contact {
  Entity* partner = nullptr;  // the entity of the partner's collider
  Collider* partnerCollider = nullptr;
  Collider* thisCollider = nullptr;
  RigidBody* partnerBody = nullptr;  // null for a static partner
  // Linear velocity of the partner's body minus this side's, as the pair had it at the start of
  // the step; its length is the impact speed.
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
  // Index into the layer table of assets/data/PhysicsLayers.json (0..31).
  int32_t layer() const { return layer_; }
  void setLayer(int32_t l);
  const PhysicsMaterial& material() const { return material_; }
  void setMaterial(const PhysicsMaterial& m);
  vec3 center() const { return center_; }
  void setCenter(vec3 c);

  // The body whose compound holds this collider (null while static or out of the world).
  RigidBody* attachedRigidbody() const;
  // In the physics world now (active, enabled, with a usable shape).
  bool inWorld() const;
  // World-space bounds of the shape as placed now.
  void bounds(vec3& min, vec3& max) const;

  void onEnable() override;
  void onDisable() override;

 protected:
  // Rebuilds the shape after a size change.
  void shapeChanged();

 private:
  friend struct PhysicsTypes;
  friend struct physics_detail::Bridge;
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  int32_t layer_ = 0;
  PhysicsMaterial material_;
  vec3 center_{0};
  std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider : public Collider {
 public:
  vec3 size() const { return size_; }
  void setSize(vec3 s);

 private:
  friend struct PhysicsTypes;
  friend struct physics_detail::Bridge;
  vec3 size_{1};
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  friend struct PhysicsTypes;
  friend struct physics_detail::Bridge;
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  float radius() const { return radius_; }
  void setRadius(float r);
  // Total length including both caps.
  float height() const { return height_; }
  void setHeight(float h);
  Axis direction() const { return direction_; }
  void setDirection(Axis a);

 private:
  friend struct PhysicsTypes;
  friend struct physics_detail::Bridge;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
};

// A convex hull of the mesh's points, or (convex off) the triangles themselves; triangle meshes
// work on static and kinematic colliders only, a dynamic body uses their hull instead.
class MeshCollider : public Collider {
 public:
  const PhysicsMesh& mesh() const { return mesh_; }
  void setMesh(PhysicsMesh m);
  bool convex() const { return convex_; }
  void setConvex(bool c);

 private:
  friend struct PhysicsTypes;
  friend struct physics_detail::Bridge;
  PhysicsMesh mesh_;
  bool convex_ = false;
};

}  // namespace iw
