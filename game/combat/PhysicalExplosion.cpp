#include "game/combat/PhysicalExplosion.h"

#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "game/GameTags.h"

namespace iw {

namespace {
// Shared by every blast (they run one after another on the game thread), and sized before play.
std::vector<Collider*> g_blastHits = [] {
  std::vector<Collider*> v;
  v.reserve(256);
  return v;
}();
}  // namespace

void PhysicalExplosion::update() {
  const vec3 centre = entity().position();
  std::vector<Collider*>& hits = g_blastHits;
  Physics::overlapSphere(hits, centre, Radius);
  for (Collider* c : hits) {
    Entity& e = c->entity();
    if (e.tag != tags::CanDestroy) continue;
    Rigidbody* body = e.getComponent<Rigidbody>();
    if (!body) body = e.addComponent<Rigidbody>();
    // A flingable object may carry its body from the start, held still until a blast sets it
    // free: a body made in the middle of a fight costs allocations in that frame.
    else if (body->isKinematic()) body->setIsKinematic(false);
    body->addExplosionForce(Force, centre, Radius, 0.0f, ForceMode::Force);
  }
  // One request does it: the first one made is the first to fall due.
  if (!removalRequested_) {
    removalRequested_ = true;
    world().destroy(&entity(), kLifetime);
  }
}

void PhysicalExplosion::describe() {
  TypeBuilder<PhysicalExplosion>::component("PhysicalExplosion")
      .field("Radius", &PhysicalExplosion::Radius)
      .field("Force", &PhysicalExplosion::Force);
}

}  // namespace iw
