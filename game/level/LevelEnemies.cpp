/*
 * Applies a level's enemy settings once, then keeps a list of danger zones up to date for the
 * computer drivers. The first update calls apply, which tunes the enemies and gathers drivers,
 * mines and blasts, and goes straight on to the first scan; later scans follow about every quarter
 * second of game time. Enemies must exist before that first update, because the driver list is not
 * filled again.
 */
#include "game/level/LevelEnemies.h"

#include <algorithm>
#include <cmath>

#include "game/GameTags.h"
#include "game/combat/BombDetection.h"
#include "game/level/GameManager.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/ComputerDriver.h"

namespace iw {

namespace {
const float* entry(const std::vector<float>& table, int32_t level) {
  return level >= 0 && size_t(level) < table.size() ? &table[size_t(level)] : nullptr;
}
}  // namespace

// Runs on the first frame, after the level manager has spawned the level's enemies at start.
void LevelEnemies::update() {
  // apply multiplies the boats' current values, so a second run would compound them: a scale of
  // 1.2 would end as 1.44. It leaves applied_ at 0 or more even for a negative level, which closes
  // this branch.
  if (applied_ < 0) {
    const int32_t level = GameManager::instance ? GameManager::instance->Level_Index
                                                : progress(*this).getInt(keys::SelectedLevelIndex);
    apply(level);
  }
  nextScan_ -= world().time().deltaTime;
  if (nextScan_ <= 0) {
    nextScan_ = 0.25f;
    refreshHazards();
  }
}

void LevelEnemies::apply(int32_t level) {
  applied_ = std::max(level, 0);
  if (level < 0 || level > 9) log::warn("LevelEnemies: level {} has no settings; the templates' values stay", level);
  for (ComputerDriver* d : world().findComponents<ComputerDriver>()) {
    // Each driver found is kept for the hazard lists, but the level's settings go only to those
    // with an enemy tag.
    drivers_.push_back(d);
    Entity& e = d->entity();
    if (e.tag != tags::EnemyCollider && e.tag != tags::Enemy) continue;
    if (const float* s = entry(speedScale, level))
      if (auto* boat = e.getComponent<BoatController>()) boat->topSpeed *= std::max(*s, 0.1f);
    if (const float* s = entry(healthScale, level))
      if (auto* bar = e.getComponent<HealthBar>()) {
        // A maximum of 25 at scale 0.5 gives 12.5, rounded to 13, and the floor of 1 keeps the
        // maximum above zero. The bar is then set to its new maximum.
        bar->maxValue = std::max(1, int32_t(std::lround(float(bar->maxValue) * *s)));
        bar->SetValue(bar->maxValue);
      }
    if (const float* a = entry(aggression, level)) d->aggression = std::clamp(*a, 0.0f, 1.0f);
    if (const float* w = entry(windUpTime, level)) d->windUpTime = std::max(*w, 0.0f);
  }
  for (BombDetection* b : world().findComponents<BombDetection>(true)) {
    // mines_ and blasts_ share one index, so both get an entry for each mine, even where bombObj
    // is empty.
    mines_.push_back(&b->entity());
    blasts_.push_back(b->bombObj);
  }
}

void LevelEnemies::refreshHazards() {
  hazards_.clear();
  for (size_t i = 0; i < mines_.size(); ++i) {
    // The position is the centre and the fourth number the radius. A mine and its blast are tested
    // apart, so the blast can still count when the mine has gone.
    if (Entity* m = mines_[i].get(); m && m->activeInHierarchy()) hazards_.push_back(vec4(m->position(), mineKeepOut));
    if (Entity* b = blasts_[i].get(); b && b->activeInHierarchy()) hazards_.push_back(vec4(b->position(), blastKeepOut));
  }
  for (const Ref<ComputerDriver>& r : drivers_)
    if (ComputerDriver* d = r.get()) d->hazards = hazards_;
  // The player's computer driver may arrive after the first frame, and it has to know the
  // mines as well as the enemies do.
  if (Entity* p = world().findWithTag(tags::Player))
    if (ComputerDriver* d = p->getComponent<ComputerDriver>()) d->hazards = hazards_;
}

void LevelEnemies::describe() {
  TypeBuilder<LevelEnemies>::component("LevelEnemies")
      .field("speedScale", &LevelEnemies::speedScale)
      .field("healthScale", &LevelEnemies::healthScale)
      .field("aggression", &LevelEnemies::aggression)
      .field("windUpTime", &LevelEnemies::windUpTime)
      .field("mineKeepOut", &LevelEnemies::mineKeepOut)
      .field("blastKeepOut", &LevelEnemies::blastKeepOut)
      .computed("appliedLevel", [](LevelEnemies& l) { return l.appliedLevel(); });
}

}  // namespace iw
