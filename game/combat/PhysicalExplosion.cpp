#include "game/combat/PhysicalExplosion.h"

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "game/GameTags.h"

namespace iw {

void PhysicalExplosion::update() {
  const vec3 centre = entity().position();
  for (Collider* c : Physics::overlapSphere(centre, Radius)) {
    Entity& e = c->entity();
    if (e.tag != tags::CanDestroy) continue;
    Rigidbody* body = e.getComponent<Rigidbody>();
    if (!body) body = e.addComponent<Rigidbody>();
    body->addExplosionForce(Force, centre, Radius, 0.0f, ForceMode::Force);
  }
  // One request does it: the first one made is the first to fall due.
  if (!removalRequested_) {
    removalRequested_ = true;
    world().destroy(&entity(), kLifetime);
  }
}

}  // namespace iw
