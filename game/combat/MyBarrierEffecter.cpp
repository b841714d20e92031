/*
 * Pushes the player's vehicle while a collider tagged as the player stays in the trigger. Each
 * callback takes the stored body, turns the side setting into a signed axis and applies an
 * acceleration along it. With no body, or no reference entity where one is needed, it ends without
 * a push.
 */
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
  // On false, out is left unwritten, so test the result before reading it.
  if (v < 0 || v > 17) return false;
  // Even values keep the axis, odd ones negate it: RefBackward is 15, so the sign is -1 and (15 %
  // 6) / 2 = 1 picks forward.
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
  // The first body found is kept and pushed from then on; the search runs again only while the
  // reference is empty.
  if (!playerRigid) playerRigid = vehicleBody(other);
  Rigidbody* body = playerRigid.get();
  if (!body) return;
  vec3 d;
  if (!direction(collisionSide, body->entity(), Ref.get(), d)) return;
  // Read in the body's own frame: the Global settings push along the vehicle's own axes.
  body->addRelativeForce(d * force, ForceMode::Acceleration);
}

void MyBarrierEffecter::describe() {
  // These numbers must match the enum's, because direction() does arithmetic on them.
  registerEnum<CollisionSide>({{"GlobalLeft", 0},     {"GlobalRight", 1},    {"GlobalForward", 2},
                               {"GlobalBackward", 3}, {"GlobalUp", 4},       {"GlobalDown", 5},
                               {"LocalLeft", 6},      {"LocalRight", 7},     {"LocalForward", 8},
                               {"LocalBackward", 9},  {"LocalUp", 10},       {"LocalDown", 11},
                               {"RefLeft", 12},       {"RefRight", 13},      {"RefForward", 14},
                               {"RefBackward", 15},   {"RefUp", 16},         {"RefDown", 17}});
  TypeBuilder<MyBarrierEffecter>::component("MyBarrierEffecter")
      .field("Ref", &MyBarrierEffecter::Ref)
      .field("collisionSide", &MyBarrierEffecter::collisionSide)
      .computed("force", [](MyBarrierEffecter& m) { return m.pushForce(); })
      .computed("playerRigid", [](MyBarrierEffecter& m) { return static_cast<Component*>(m.playerRigid.get()); });
}

}  // namespace iw
