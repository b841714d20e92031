#include "game/combat/MyBarrierEffecter.h"

#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "game/GameTags.h"

namespace iw {

namespace {
// The body of the vehicle the collider belongs to.
Rigidbody* vehicleBody(Collider& c) {
  if (Rigidbody* b = c.entity().getComponentInParent<Rigidbody>()) return b;
  return c.attachedRigidbody();
}
}  // namespace

bool MyBarrierEffecter::direction(CollisionSide side, const Entity& body, const Entity* ref, vec3& out) {
  const int32_t v = int32_t(side);
  if (v < 0 || v > 17) return false;
  const float sign = (v % 2 == 0) ? 1.0f : -1.0f;
  const int32_t axis = (v % 6) / 2;  // 0 right, 1 forward, 2 up
  vec3 a;
  if (v < 6) {
    a = axis == 0 ? kRight : axis == 1 ? kForward : kUp;
  } else {
    const Entity* frame = v < 12 ? &body : ref;
    if (!frame) return false;
    a = axis == 0 ? frame->right() : axis == 1 ? frame->forward() : frame->up();
  }
  out = sign * a;
  return true;
}

void MyBarrierEffecter::onTriggerStay(Collider& other) {
  if (other.entity().tag != tags::Player) return;
  if (!playerRigid) playerRigid = vehicleBody(other);
  Rigidbody* body = playerRigid.get();
  if (!body) return;
  vec3 d;
  if (!direction(collisionSide, body->entity(), Ref.get(), d)) return;
  // Read in the body's own frame: the Global settings push along the vehicle's own axes.
  body->addRelativeForce(d * force, ForceMode::Acceleration);
}

}  // namespace iw
