#pragma once
// A model of a person at the keyboard, for measuring how the game plays (--driver human). It
// drives the player's boat only through the keys (W A S D and Space, pressed or not: no
// analogue), acts on what it saw a reaction time earlier, knows where an enemy is only while
// that enemy is on screen or on the minimap (and remembers where it last saw it), keeps clear
// of mines it has seen and boosts only when lined up on a target.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace iw {

class BoatController;
class World;

class HumanDriver {
 public:
  struct Keys {
    bool ahead = false, back = false, left = false, right = false, boost = false;
    bool operator==(const Keys&) const = default;
  };

  explicit HumanDriver(World& world, uint32_t seed = 1, float reaction = 0.25f);
  ~HumanDriver();

  // Before each frame: looks, decides, and presses the keys decided a reaction time ago.
  void beforeFrame();
  // Lets go of every key (the run is over, or the boat is gone).
  void releaseAll();

  const Keys& pressed() const { return pressed_; }
  // Enemies it knows the place of this frame (seen on screen or on the minimap).
  int enemiesInSight() const { return inSight_; }

 private:
  struct Memory {
    Ref<Entity> enemy;
    vec3 seenAt{0};
    vec3 velocity{0};
    double seenTime = -1;
  };
  struct Decision {
    double time = 0;
    Keys keys;
  };
  void look(double now);
  Keys decide(double now, BoatController& boat);
  bool unstick(float dt, float vF, Keys& k);
  const Memory* nearestKnown(double now, vec3 pos, vec3& est, float& dist) const;
  float chase(double now, const Memory& target, vec3 est, float dist, const Entity& me, float vF, float yawRate, Keys& k);
  float search(vec3 pos, vec3 fwd);
  float avoidMines(vec3 pos, vec3 fwd, float vF, float steer, Keys& k) const;
  void steerKeys(float steer, Keys& k);
  void press(const Keys& k);
  bool visible(vec3 p) const;

  World& world_;
  float reaction_;
  std::mt19937 rng_;
  std::vector<Memory> memory_;
  std::vector<Ref<Entity>> mines_;
  std::vector<vec3> minesSeen_;
  std::vector<Entity*> scratch_;
  std::array<Decision, 256> queue_{};  // decisions in time order, a ring
  size_t head_ = 0, count_ = 0;
  Keys pressed_;
  Ref<Entity> boat_;
  int inSight_ = 0;
  float stuck_ = 0, unstick_ = 0, search_ = 0, tap_ = 0, runOut_ = 0;
  double lastLook_ = -1;
  double nextMineScan_ = 0;
};

}  // namespace iw
