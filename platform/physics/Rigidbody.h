#pragma once
// A rigid body: the colliders on its entity and below it (up to the next body) move as one.
// Dynamic bodies write their pose back to the entity after each physics step; kinematic bodies
// follow their entity (or movePosition/moveRotation).
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class PhysicsSystem;
namespace physics_detail {
struct BodyState;
struct Access;
}  // namespace physics_detail

enum class ForceMode : int32_t {
  Force = 0,           // mass * distance / time^2, over the next step
  Acceleration = 1,    // distance / time^2, over the next step, whatever the mass
  Impulse = 2,         // mass * distance / time, at once
  VelocityChange = 3,  // distance / time, at once, whatever the mass
};

// Bit flags for Rigidbody::setConstraints.
enum RigidbodyConstraints : int32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Rigidbody();
  ~Rigidbody() override;
  void prepare() override;

  float mass() const { return mass_; }
  void setMass(float m);
  // Linear and angular drag: velocity shrinks by 1 / (1 + drag * dt) per step.
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool k);
  int32_t constraints() const { return constraints_; }
  void setConstraints(int32_t flags);

  // World-space, units per second; angular in radians per second about world axes.
  vec3 velocity() const;
  void setVelocity(vec3 v);
  vec3 angularVelocity() const;
  void setAngularVelocity(vec3 w);
  // Velocity of a world-space point carried by the body.
  vec3 pointVelocity(vec3 worldPoint) const;

  // Centre of mass in the entity's local frame; computed from the solid colliders unless set.
  vec3 centerOfMass() const;
  void setCenterOfMass(vec3 local);
  void resetCenterOfMass();
  vec3 worldCenterOfMass() const;

  bool isSleeping() const;
  void sleep();
  void wakeUp();

  // The body's pose as the simulation holds it (equal to the entity's after each step).
  vec3 position() const;
  quat rotation() const;

  // Forces. World-space vectors; the relative forms read the vector in the body's own frame
  // (x along its right, y up, z forward). All of them wake the body.
  void addForce(vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(vec3 force, ForceMode mode = ForceMode::Force);
  void addTorque(vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(vec3 torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(vec3 force, vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // A push away from `position` along the line to the centre of mass, falling off linearly to 0
  // at `radius` (no falloff when radius is 0, nothing beyond it). upwardsModifier lowers the
  // explosion's centre by that much for the direction, so bodies are thrown upward.
  void addExplosionForce(float force, vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Moves the body to a pose at the next step (kinematic bodies sweep there and push others;
  // dynamic bodies are placed there).
  void movePosition(vec3 p);
  void moveRotation(quat q);

  void onEnable() override;
  void onDisable() override;

 private:
  friend struct physics_detail::Access;
  friend class PhysicsSystem;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int32_t constraints_ = kFreezeNone;
  vec3 initialVelocity_{0};  // scene field; also the velocity kept while out of the world
  vec3 initialAngularVelocity_{0};
  std::unique_ptr<physics_detail::BodyState> state_;
};

}  // namespace iw
