#include "game/freemode/CheckPoint.h"

#include <climits>

#include "game/GameTags.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

namespace {
// The store holds 32-bit values; a long session must not wrap the balance negative.
int32_t addClamped(int32_t a, int32_t b) {
  // The sum is formed in 64 bits because a 32-bit overflow would be undefined before it could be
  // checked.
  const int64_t sum = int64_t(a) + int64_t(b);
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}
}  // namespace

void CheckPoint::onTriggerEnter(Collider& other) {
  if (other.entity().tag != tags::Player) return;
  // A boat has no drive out of the water: on a long or steep track it stalls on the climb and
  // slides back down through the gates it has passed. Going backwards through a gate is not a
  // pass; counting it paid every gate twice and left the finish paying only half the points.
  if (Rigidbody* body = other.attachedRigidbody();
      body && glm::dot(body->velocity(), entity().forward()) < -kBackwardSpeed)
    return;
  Store& s = progress(*this);
  switch (type) {
    case CheckPointType::Score:
      s.setInt(keys::SessionCurrency, addClamped(s.getInt(keys::SessionCurrency, 0), kScorePoints));
      break;
    case CheckPointType::LastPoint:
      // The whole running total is paid on every pass; nothing clears it.
      s.setInt(keys::Currency, addClamped(s.getInt(keys::Currency, 0), s.getInt(keys::SessionCurrency, 0)));
      break;
    case CheckPointType::CityGround:
      break;
  }
  log::info("checkpoint {}: session {}, currency {}", int(type), s.getInt(keys::SessionCurrency, 0),
            s.getInt(keys::Currency, 0));
}

void CheckPointLook::update() {
  CheckPoint* gate = Gate.get();
  MeshRenderer* banner = Banner.get();
  if (!gate || !banner || int(gate->type) == shown_) return;
  shown_ = int(gate->type);
  const Color c = gate->type == CheckPointType::Score ? ScoreColor
                  : gate->type == CheckPointType::LastPoint ? FinishColor : PlainColor;
  if (Material* m = banner->material()) m->setColor(c);  // a banner without a material stays as it is
}

void CheckPoint::describe() {
  registerEnum<CheckPointType>({{"Score", 0}, {"LastPoint", 1}, {"CityGround", 2}});

  // "type" names the component itself in scene files.
  TypeBuilder<CheckPoint>::component("CheckPoint").field("checkpointType", &CheckPoint::type);
}

void CheckPointLook::describe() {
  TypeBuilder<CheckPointLook>::component("CheckPointLook")
      .field("Gate", &CheckPointLook::Gate)
      .field("Banner", &CheckPointLook::Banner)
      .field("ScoreColor", &CheckPointLook::ScoreColor)
      .field("FinishColor", &CheckPointLook::FinishColor)
      .field("PlainColor", &CheckPointLook::PlainColor);
}

}  // namespace iw
