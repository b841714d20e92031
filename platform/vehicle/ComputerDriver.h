#pragma once
// Drives a boat on its own: hunts a target, lines up, winds up a ram that the target can see
// and hear coming (WindUp), commits to it (Ram), turns back tightly after a miss, backs off
// after a hit and comes round again. It keeps inside the play area, clear of hazards (mines)
// and of other boats it is not hunting, and reverses out when stuck. Each driver varies its
// approach from its own random stream, which is seeded (a fixed seed repeats a fight exactly).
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
  static void describe();  // registers this type, its fields and its operations
  enum class Mode { Hunt, Ram, BackOff, Circle, Unstick, Extend, WindUp, TurnBack };

  // ---- template settings ----
  Ref<Entity> target;            // empty: the nearest active entity tagged targetTag
  std::string targetTag;         // empty: the player's tag (VehicleConfig), set on waking
  float aggression = 0.6f;       // 0..1: how early it boosts and how little it backs off
  float speedFactor = 0.9f;      // share of the boat's top speed it cruises at
  float turnSkill = 1.0f;        // steering gain: higher lines up faster
  float ramDistance = 30;        // winds up (the autopilot: boosts) from this close when lined up
  float windUpTime = 1.0f;       // seconds the wind-up before a ram lasts
  float chargeTime = 2.5f;       // longest a committed ram runs before it counts as a miss
  float backOffTime = 1.2f;      // seconds of reversing after a hit
  float circleTime = 2.0f;       // kept for older templates; the drivers no longer circle
  vec3 arenaCenter{0};
  float arenaRadius = 350;       // turns back inside beyond this distance from arenaCenter
  float avoidRadius = 14;        // keeps this far from boats it is not hunting
  int32_t seed = 0;              // 0: drawn from the game's random numbers
  // Drives straight at the target (led by its velocity) with no flank or wobble, and after a
  // hit backs off only briefly before the next run. Set on the autopilot's driver, which has
  // to win against the clock; enemy personalities leave it off.
  bool directRam = false;

  // Places to keep clear of: centre (xyz) and keep-out radius (w). Written by the game (its
  // mines); a boat rammed onto one is not steered out of it.
  std::vector<vec4> hazards;
  // A boat to keep well clear of whatever the mode wants (a wounded boat running from the
  // player): steered round like a mine, keepClearRadius wide. Off while the radius is 0.
  Ref<Entity> keepClear;
  float keepClearRadius = 0;

  // Puts a driver hunting enemies (VehicleConfig::enemyTag) on a player boat (once).
  static ComputerDriver* enableAutopilot(Entity& boat);

  // ---- state ----
  Mode mode() const { return mode_; }
  Entity* currentTarget() const { return current_.get(); }
  int hits() const { return hits_; }
  // 0..1 through the wind-up of a ram, 0 in every other mode.
  float windUpProgress() const;
  // Seconds into the current mode.
  float modeTime() const { return modeTime_; }

  void awake() override;
  void start() override;
  void onDisable() override;
  void update() override;
  void onContactEnter(const Contact& c) override;

 private:
  struct Controls {
    float thr = 0, steer = 0;
    bool boost = false;
  };
  // What a mode looks at, worked out once a frame.
  struct View {
    vec3 me{0}, tp{0}, tv{0}, to{0};
    float tw = 0;  // the target's turn rate, radians/s about up
    float dist = 0, vF = 0, angle = 0, off = 0, yawRate = 0, cruise = 1, aggr = 0, windUpRange = 0;
  };
  Entity* findTarget();
  float angleTo(vec3 point) const;
  float steerTowards(vec3 point) const;
  float steerAt(const View& v, vec3 p, float damping) const;
  float random01() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
  void enter(Mode m, float seconds);
  bool isTargetPart(const Entity* e, const Entity* t) const;
  View look(const Entity& t, vec3 tv) const;
  void drive(Entity* t, float dt, Controls& c);
  void driveDirect(const View& v, float dt, Controls& c);
  vec3 intercept(const View& v) const;
  // An enemy's modes, one step each.
  void hunt(const View& v, Controls& c);
  void windUp(const View& v, Controls& c);
  void ram(const View& v, Controls& c);
  void turnBack(const View& v, Controls& c);
  void backOff(Controls& c);
  void extend(const View& v, Controls& c);
  // Safety layers over what the mode asked for.
  void keepInArena(Entity* t, Controls& c) const;
  void avoidHazards(Controls& c) const;
  void avoidBoats(Entity* t, Controls& c) const;
  void checkStuck(float dt, const Controls& c);
  vec3 clearAim(vec3 aim) const;
  bool headingBlocked(vec3 dir, float reach) const;
  bool lineClear(vec3 to) const;
  bool mayWindUp(const View& v) const;
  bool mayAttack(const Entity& t) const;

  BoatController* boat_ = nullptr;
  Ref<Entity> current_;
  Mode mode_ = Mode::Hunt;
  float modeTime_ = 0;
  float modeLeft_ = 0;
  float stuckTime_ = 0;
  float orbit_ = 0;
  float retarget_ = 0;
  float flank_ = 0, lead_ = 1;
  float circleDir_ = 1;
  int hits_ = 0;
  std::mt19937 rng_;
  std::vector<Entity*> candidates_;  // reused by each target search
};

}  // namespace iw
