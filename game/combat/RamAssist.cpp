#include "game/combat/RamAssist.h"

#include <algorithm>
#include <cmath>

#include "game/GameTags.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/ComputerDriver.h"

namespace iw {

// The player's RAM ASSIST setting; a boat whose player never chose keeps what its template says.
void RamAssist::start() {
  if (const Store* s = world().store()) enabledByPlayer = s->getInt(keys::RamAssist, enabledByPlayer ? 1 : 0) == 1;
}

void RamAssist::lateUpdate() {
  target_ = nullptr;
  nudge_ = 0;
  auto* boat = entity().getComponent<BoatController>();
  if (!boat || !enabledByPlayer) return;
  if (auto* ai = entity().getComponent<ComputerDriver>(); ai && ai->isActiveAndEnabled()) return;
  if (boat->throttle <= 0 || boat->forwardSpeed() < minSpeed) return;

  const vec3 self = entity().position();
  vec3 fwd = entity().forward();
  fwd.y = 0;
  if (glm::length(fwd) < 1e-3f) return;
  fwd = glm::normalize(fwd);
  float best = 1e9f, bestAngle = 0;
  world().findAllWithTag(tags::EnemyCollider, enemies_);
  for (Entity* e : enemies_) {
    if (!e->activeInHierarchy() || e->isBeingDestroyed()) continue;
    vec3 to = e->position() - self;
    to.y = 0;
    const float d = glm::length(to);
    if (d < 1.0f || d > range) continue;
    to /= d;
    // Signed angle, positive to starboard (the steering's right).
    const float angle = glm::degrees(std::atan2(glm::dot(glm::cross(fwd, to), kUp), glm::dot(fwd, to)));
    const float t = std::clamp((d - 10.0f) / std::max(range - 10.0f, 1.0f), 0.0f, 1.0f);
    const float limit = closeCone + (cone - closeCone) * t;
    if (std::abs(angle) > limit) continue;
    const float score = std::abs(angle) / limit + d / range;
    if (score < best) best = score, bestAngle = angle, target_ = e;
  }
  if (!target_) return;
  const float want = std::clamp(bestAngle / std::max(fullAt, 1.0f), -1.0f, 1.0f) * strength;
  const float steer = boat->steering;
  // Steering the other way is the player's choice: leave it alone.
  if (steer * want < 0 && std::abs(steer) > 0.2f) {
    target_ = nullptr;
    return;
  }
  const float out = std::clamp(steer + want, -1.0f, 1.0f);
  // Never past what the player holds in the same direction and the nudge together would ask.
  nudge_ = out - steer;
  boat->steering = out;
}

void RamAssist::describe() {
  TypeBuilder<RamAssist>::component("RamAssist")
      .field("range", &RamAssist::range)
      .field("cone", &RamAssist::cone)
      .field("closeCone", &RamAssist::closeCone)
      .field("strength", &RamAssist::strength)
      .field("fullAt", &RamAssist::fullAt)
      .field("minSpeed", &RamAssist::minSpeed)
      .field("enabledByPlayer", &RamAssist::enabledByPlayer)
      .computed("nudge", [](RamAssist& a) { return a.nudge(); });
}

}  // namespace iw
