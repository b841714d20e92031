#pragma once
// The driving component of every boat: buoyancy at a set of hull points sampled against the
// water surface, water drag, thrust at the stern and a rudder whose bite grows with speed.
// Whoever drives the boat (the drive controls, a computer driver) writes throttle and steering
// in -1..1 and the boost flag every frame; the controller turns them into forces on the
// Rigidbody of its entity in each physics step.
#include <limits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class Rigidbody;
class AudioSource;

class BoatController : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // ---- handling, set per boat in its template ----
  float topSpeed = 36;          // units/s at full throttle, calm water
  float acceleration = 14;      // units/s^2 from rest
  float reverseSpeed = 10;      // top speed backwards
  float turnRate = 80;          // yaw, degrees/s at full rudder once the rudder bites
  float turnSpeed = 8;          // speed at which the rudder has its full bite
  float boostSpeed = 1.45f;     // top speed factor while boosting
  float boostAcceleration = 2;  // acceleration factor while boosting
  float nitroCapacity = 3;      // seconds of boost in a full tank
  float nitroRecharge = 0.3f;   // tank refill per second when not boosting (fraction of capacity)
  float lean = 10;              // model roll into turns at full rudder and speed, degrees

  // ---- hull and water ----
  vec3 hullSize{2, 1, 5};       // width, height, length: the default buoyancy points span it
  std::vector<vec3> buoyancyPoints;  // local; empty: eight points under the hull
  float draft = 0.35f;          // how deep the points sit at rest
  float buoyancyDamping = 0.55f;     // fraction of critical damping of the bob
  float maxBuoyancy = 5.0f;     // a point pushes at most this many times its share of the weight
  float planingSpeed = 15;      // speed at which the water's push has doubled (0: no planing)
  float forwardDrag = 0.35f;    // 1/s, along the hull
  float lateralDrag = 3.0f;     // 1/s, sideways (the keel's grip)
  float angularDrag = 2.5f;     // 1/s, roll and pitch in the water
  float yawGrip = 4;            // 1/s, how fast the yaw rate follows the rudder
  vec3 thrustPoint{0, -0.3f, -2.5f};  // local, at the stern below the waterline
  float uprightStrength = 4;    // 1/s, righting a boat tipped past 60 degrees
  // Arcade water: a hull never follows the water up faster than this (units/s); a crest that
  // rises faster under a fast boat is ploughed through instead of launching it.
  float waveFollow = 4;
  float waterHold = 22;         // extra pull down (units/s^2) while the hull rides just above the water
  float launchKick = 1.2f;      // a vertical kick (units/s in one step) beyond the boat's own forces: a ramp, blast or push
  float airLevelling = 2;       // 1/s, how fast a boat in the air turns toward level

  // ---- optional parts ----
  Ref<Entity> model;            // leans into turns when set
  Ref<AudioSource> engineAudio; // pitch and volume follow the throttle and speed

  // ---- driving inputs, written each frame by the driver ----
  float throttle = 0;  // -1 full reverse .. 1 full ahead
  float steering = 0;  // -1 left .. 1 right
  bool boost = false;
  void setInput(float throttle, float steering, bool boost = false);

  // ---- read by drivers, cameras and the HUD ----
  Rigidbody* body() const;
  vec3 velocity() const;
  float forwardSpeed() const;   // signed, along the hull's horizontal heading
  float speed() const;          // length of the velocity
  float nitro() const { return nitro_; }  // tank 0..1
  bool boosting() const { return boosting_; }
  bool sternInWater() const { return sternInWater_; }
  // Thrown into the air by something other than the water (see launchKick); the water's hold
  // lets go until the boat is back down.
  bool launched() const { return launched_; }
  float submergedFraction() const { return submerged_; }  // of the buoyancy points
  // The local buoyancy points in use (the authored ones or the defaults).
  const std::vector<vec3>& points() const { return points_; }
  // The hardest contact so far: its speed and the game time it happened (cameras shake).
  float lastImpactSpeed() const { return lastImpactSpeed_; }
  float lastImpactTime() const { return lastImpactTime_; }
  int impactCount() const { return impacts_; }

  // Throttle as forces: public so benchmarks and tools can step a boat's water forces alone.
  void applyWaterForces(float dt);

  // Enabled boats of every world (drivers filter by their own), kept without per-frame lists.
  static const std::vector<BoatController*>& enabledBoats();

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;
  void update() override;
  void onContactEnter(const Contact& c) override;

 private:
  void buildPoints();
  // The phases of applyWaterForces, in the order they run.
  struct WaterStep;
  float applyBuoyancy(WaterStep& s);
  void pushPoints(const WaterStep& s, float scale, float hold);
  void findHeading(WaterStep& s) const;
  void updateNitro(float dt);
  void applyDrag(WaterStep& s);
  void applyThrust(const WaterStep& s);
  void steerAndRight(const WaterStep& s);
  Ref<Rigidbody> body_;
  std::vector<vec3> points_;
  std::vector<float> surfaceHeights_;  // per point, the last step's water height
  std::vector<float> pointForces_;     // per point, this step's buoyancy (kept: no allocation per step)
  float nitro_ = 1;
  bool boosting_ = false;
  bool sternInWater_ = false;
  float submerged_ = 0;
  bool launched_ = false;
  float predictedRise_ = std::numeric_limits<float>::quiet_NaN();  // vertical speed our forces alone would give
  float leanNow_ = 0;
  float lastImpactSpeed_ = 0;
  float lastImpactTime_ = -1;
  int impacts_ = 0;
};

}  // namespace iw
