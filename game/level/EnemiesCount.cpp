/*
 * Looks up the level's enemy total once at start, then shows the running count every frame while
 * Enemy_Count lowers it.
 */
#include "game/level/EnemiesCount.h"

#include "game/level/GameManager.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"

namespace iw {

void EnemiesCount::start() {
  // GameManager sets its instance and its repaired Level_Index in awake. A scene without that
  // manager uses the stored level, or 0 when none is stored.
  const int32_t level =
      GameManager::instance ? GameManager::instance->Level_Index : progress(*this).getInt(keys::SelectedLevelIndex, 0);
  const int32_t* t = tableEntry(Total_Enemy, level, "EnemiesCount", "Total_Enemy");
  Total = t ? *t : 0;
  Count = Total;
}

void EnemiesCount::update() { setText(Total_Enemies_Text, std::to_string(Count)); }

void EnemiesCount::describe() {
  TypeBuilder<EnemiesCount>::component("EnemiesCount")
      .field("Total_Enemy", &EnemiesCount::Total_Enemy)
      .field("Total_Enemies_Text", &EnemiesCount::Total_Enemies_Text)
      .computed("Total", [](EnemiesCount&) { return EnemiesCount::Total; })
      .computed("Count", [](EnemiesCount&) { return EnemiesCount::Count; })
      .op("Enemy_Count", &EnemiesCount::Enemy_Count);
}

}  // namespace iw
