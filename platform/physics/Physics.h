#pragma once
// Scene queries and global settings of the current world's physics. Each call goes to the
// PhysicsSystem installed in World::current(); without one, queries find nothing.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"

namespace iw {

class Collider;
class Entity;
class Rigidbody;

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  vec3 point{0};
  vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, if any
  Entity* entity() const;          // the collider's entity
};

namespace Physics {

// The nearest hit along the ray (direction need not be unit length).
bool raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = kInfiniteDistance,
             uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
// Every hit along the ray, nearest first.
std::vector<RaycastHit> raycastAll(vec3 origin, vec3 direction, float maxDistance = kInfiniteDistance,
                                   uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
// A sphere swept along the ray; the nearest hit. Colliders already overlapping the start are
// not reported.
bool sphereCast(vec3 origin, float radius, vec3 direction, RaycastHit& hit, float maxDistance = kInfiniteDistance,
                uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
// Colliders touching or inside the sphere, in the order they entered the world.
std::vector<Collider*> overlapSphere(vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
// The same into a list the caller keeps (cleared first): no allocation once the list has grown.
void overlapSphere(std::vector<Collider*>& out, vec3 center, float radius, uint32_t layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::Collide);

vec3 gravity();
void setGravity(vec3 g);
// Layer matrix (symmetric); layers out of 0..31 are ignored with a warning.
void ignoreLayerCollision(int32_t a, int32_t b, bool ignore = true);
bool getIgnoreLayerCollision(int32_t a, int32_t b);
// Pushes entity moves made since the last step into the simulation now (queries do this
// themselves).
void syncTransforms();

}  // namespace Physics

}  // namespace iw
