#pragma once
// Drives a boat on its own: hunts a target, lines up and rams at speed, backs off after a hit
// and comes round again, keeps inside the play area, steers clear of other boats it is not
// hunting and reverses out when stuck. Each driver varies its approach from its own random
// stream, which is seeded (a fixed seed repeats a fight exactly).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class BoatController;

class ComputerDriver : public Component {
 public:
  enum class Mode { Hunt, Ram, BackOff, Circle, Unstick, Extend };

  // ---- template settings ----
  Ref<Entity> target;            // empty: the nearest active entity tagged targetTag
  std::string targetTag = "Player";
  float aggression = 0.6f;       // 0..1: how early it boosts and how little it backs off
  float speedFactor = 0.9f;      // share of the boat's top speed it cruises at
  float turnSkill = 1.0f;        // steering gain: higher lines up faster
  float ramDistance = 30;        // boosts into the target from this close when lined up
  float backOffTime = 1.2f;      // seconds of reversing after a hit
  float circleTime = 2.0f;       // seconds of swinging round before the next run
  vec3 arenaCenter{0};
  float arenaRadius = 350;       // turns back inside beyond this distance from arenaCenter
  float avoidRadius = 14;        // keeps this far from boats it is not hunting
  int32_t seed = 0;              // 0: drawn from the game's random numbers
  // Drives straight at the target (led by its velocity) with no flank or wobble, and after a
  // hit backs off only briefly before the next run. Set on the autopilot's driver, which has
  // to win against the clock; enemy personalities leave it off.
  bool directRam = false;

  // The player's boat drives itself when this is set (the --autopilot run).
  static inline bool autopilotPlayer = false;
  // Puts a driver hunting enemies on a player boat (once).
  static ComputerDriver* enableAutopilot(Entity& boat);

  // ---- state ----
  Mode mode() const { return mode_; }
  Entity* currentTarget() const { return current_.get(); }
  int hits() const { return hits_; }

  void awake() override;
  void start() override;
  void onDisable() override;
  void update() override;
  void onContactEnter(const Contact& c) override;

 private:
  Entity* findTarget();
  float angleTo(vec3 point) const;
  float steerTowards(vec3 point) const;
  float random01() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
  void enter(Mode m, float seconds);
  bool isTargetPart(const Entity* e, const Entity* t) const;
  void driveDirect(const Entity& t, vec3 tv, float dt, float& thr, float& steer, bool& boost);

  BoatController* boat_ = nullptr;
  Ref<Entity> current_;
  Mode mode_ = Mode::Hunt;
  float modeTime_ = 0;
  float modeLeft_ = 0;
  float stuckTime_ = 0;
  float orbit_ = 0;
  bool circleAfterExtend_ = false;
  float retarget_ = 0;
  float wobblePhase_ = 0, wobbleRate_ = 1, flank_ = 0, lead_ = 1;
  float circleDir_ = 1;
  int hits_ = 0;
  std::mt19937 rng_;
  std::vector<Entity*> candidates_;  // reused by each target search
};

}  // namespace iw
