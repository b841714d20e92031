#pragma once
// The physics of one world, on Bullet. Install it once per world:
//   auto physics = std::make_unique<PhysicsSystem>(world);
//   world.addSystem(*physics, SystemPhase::Physics);
// Each World::step physics step runs one simulation step of the fixed length, then delivers the
// contact and trigger hooks of that step (never during it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace iw {

// assets/data/Physics.json:
//   {"gravity": [0, -9.81, 0], "layers": ["Default", "Water", ...],
//    "ignoredPairs": [["Water", "Water"]], "solverIterations": 10}
// Layer numbers are positions in "layers" (up to 32); pairs name layers that never meet.
struct PhysicsSettings {
  static void describe();  // registers this type, its fields and its operations
  vec3 gravity{0, -9.81f, 0};
  std::vector<std::string> layers{"Default"};
  std::vector<std::vector<std::string>> ignoredPairs;
  int32_t solverIterations = 10;
};

namespace physics_detail {
struct Impl;
}

class PhysicsSystem : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Physics; }
  // Reads assets/data/Physics.json when the world's asset folder has one (a broken file throws
  // LoadError naming it). Once added to the world it takes in the colliders already there.
  explicit PhysicsSystem(World& world);
  PhysicsSystem(World& world, const PhysicsSettings& settings);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The system installed in a world (null if none).
  static PhysicsSystem* of(const World& world);

  World& world() const { return *world_; }

  void applySettings(const PhysicsSettings& s);  // throws LoadError on unknown layer names
  vec3 gravity() const;
  void setGravity(vec3 g);
  void ignoreLayerCollision(int32_t a, int32_t b, bool ignore = true);
  bool getIgnoreLayerCollision(int32_t a, int32_t b) const;
  // Layer number of a name in the settings' "layers" list, or -1.
  int32_t layerNamed(const std::string& name) const;

  // Queries: see Physics.h.
  bool raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = kInfiniteDistance,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<RaycastHit> raycastAll(vec3 origin, vec3 direction, float maxDistance = kInfiniteDistance,
                                     uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  bool sphereCast(vec3 origin, float radius, vec3 direction, RaycastHit& hit, float maxDistance = kInfiniteDistance,
                  uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> overlapSphere(vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  // The same into a list the caller keeps (cleared first), so a query each frame need not allocate.
  void overlapSphere(std::vector<Collider*>& out, vec3 center, float radius, uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Collide);
  void syncTransforms();

  // Where mesh colliders without a mesh of their own get one (the renderer's mesh of the entity).
  using MeshSource = std::function<bool(Entity& e, PhysicsMesh& out)>;
  void setMeshSource(MeshSource s);

  // Collider outlines as line segments, for a debug overlay.
  using LineSink = std::function<void(vec3 from, vec3 to, Color color)>;
  void debugDraw(const LineSink& line);

  size_t bodyCount() const;
  size_t colliderCount() const;
  int64_t stepCount() const;

  // WorldSystem
  void physicsStep(float dt) override;
  void addedToWorld() override;

  physics_detail::Impl& impl() { return *impl_; }

 private:
  World* world_;
  std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace iw
