/*
 * Forwards free-function queries and settings to the PhysicsSystem of the current world. Each
 * function looks the system up anew through current(), so a change of world takes effect on the
 * next call. Without a system, queries return false or an empty result and setters do nothing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"

namespace iw {

Entity* RaycastHit::entity() const { return collider ? collider->entityPtr() : nullptr; }

namespace {
PhysicsSystem* current() {
  World* w = World::currentOrNull();
  PhysicsSystem* s = w ? PhysicsSystem::of(*w) : nullptr;
  if (!s) {
    // Static, so the warning is logged once per process; a query made every frame would otherwise
    // flood the log.
    static bool warned = false;
    if (!warned) log::warn("physics query without a physics system in the world");
    warned = true;
  }
  return s;
}
}  // namespace

namespace Physics {

bool raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s && s->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> raycastAll(vec3 origin, vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s ? s->raycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

bool sphereCast(vec3 origin, float radius, vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s && s->sphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> overlapSphere(vec3 center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s ? s->overlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

// The list is cleared without a system too, so hits from an earlier call are not taken for new
// ones.
void overlapSphere(std::vector<Collider*>& out, vec3 center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  if (PhysicsSystem* s = current()) s->overlapSphere(out, center, radius, layerMask, triggers);
  else out.clear();
}

vec3 gravity() {
  PhysicsSystem* s = current();
  // The same value a new Impl starts with.
  return s ? s->gravity() : vec3(0, -9.81f, 0);
}

void setGravity(vec3 g) {
  if (PhysicsSystem* s = current()) s->setGravity(g);
}

void ignoreLayerCollision(int32_t a, int32_t b, bool ignore) {
  if (PhysicsSystem* s = current()) s->ignoreLayerCollision(a, b, ignore);
}

bool getIgnoreLayerCollision(int32_t a, int32_t b) {
  PhysicsSystem* s = current();
  return s && s->getIgnoreLayerCollision(a, b);
}

void syncTransforms() {
  if (PhysicsSystem* s = current()) s->syncTransforms();
}

}  // namespace Physics

}  // namespace iw
