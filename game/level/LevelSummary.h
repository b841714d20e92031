#pragma once
// The tally of one level in play (time, damage dealt and taken, rams, best ram speed, pay),
// shown on the complete and fail panels, and the per-level bests kept in the store for the
// level cards of the main menu.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/ui/Graphic.h"

namespace iw {

class Store;

namespace keys {
// Bests of a won level: fastest time (float seconds), most damage dealt, fastest ram.
std::string levelBestTime(int32_t level);
std::string levelBestDamage(int32_t level);
std::string levelBestRamSpeed(int32_t level);
}  // namespace keys

// "M:SS", whole seconds dropped toward zero; anything not a positive time is "0:00".
std::string summaryTime(float seconds);
// A ram's contact speed (metres per second, as stored) as the showroom shows speeds: "173 km/h".
std::string ramSpeedText(int32_t metresPerSecond);

struct LevelBests {
  bool won = false;  // a best time is stored: the level has been won
  float time = 0;
  int32_t damage = 0;
  int32_t ramSpeed = 0;
};
LevelBests readLevelBests(const Store& s, int32_t level);
// The level card's line, "BEST 0:42", then "RAM 173 km/h" on a second line; empty for a level never won.
std::string levelCardBest(const Store& s, int32_t level);

class LevelSummary : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline LevelSummary* instance = nullptr;

  // The value columns of the summaries on the complete and fail panels.
  Ref<ui::Text> CompleteSummary;
  Ref<ui::Text> FailSummary;
  // Shown on the complete panel when this win set a new best time.
  Ref<Entity> NewBestBadge;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Reports from the combat handlers and the level manager; without a level in play (free
  // mode, bare tests) they do nothing.
  // A bounce of the ram under way (`bounce`) adds its damage but is not another ram.
  static void reportRam(int32_t contactSpeed, int32_t damageDealt, bool bounce = false);
  static void reportDamageTaken(int32_t damage);
  static void reportPay(int32_t amount);
  // Ends the tally: freezes the numbers, fills both panels and, for a win, saves the level's
  // bests. Call inside the store batch that saves the level's completion.
  static void reportFinished(bool won, int32_t level, Store& s);

  float elapsed() const;
  int32_t damageDealt = 0;
  int32_t damageTaken = 0;
  int32_t rams = 0;
  int32_t bestRamSpeed = 0;
  int32_t pay = 0;
  bool finished = false;
  bool newBestTime = false;

  std::string valuesText() const;

 private:
  void finish(bool won, int32_t level, Store& s);
  double startTime_ = 0;
  float frozenTime_ = -1;
};

}  // namespace iw
