#pragma once
// The level's enemy settings: how fast, how tough and how aggressive the spawned enemies of
// each level are, and how long they wind up a ram, from per-level tables in the scene. It also
// tells every computer driver where the live mines are, so nobody drives onto one by itself.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class ComputerDriver;

class LevelEnemies : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // Per level (index 0..9); a missing entry leaves the templates' values.
  std::vector<float> speedScale;   // times the template's top speed
  std::vector<float> healthScale;  // times the template's health
  std::vector<float> aggression;   // 0..1, the drivers' aggression
  std::vector<float> windUpTime;   // seconds of wind-up before each ram
  // Keep-out radii, measured to a boat's centre: the trigger's reach, half a hull (the bow
  // meets it first) and room for the slide of a hull that turns away at speed.
  float mineKeepOut = 22;          // round a mine (its trigger reaches 7)
  float blastKeepOut = 19;         // round a blast while it burns (it reaches 9)

  // The level the settings were taken for (-1 before the first frame).
  int32_t appliedLevel() const { return applied_; }
  const std::vector<vec4>& hazards() const { return hazards_; }

  void update() override;

 private:
  void apply(int32_t level);
  void refreshHazards();
  int32_t applied_ = -1;
  float nextScan_ = 0;
  std::vector<Ref<Entity>> mines_, blasts_;
  std::vector<Ref<ComputerDriver>> drivers_;
  std::vector<vec4> hazards_;
};

}  // namespace iw
