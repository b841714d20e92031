#pragma once
// What a ram looks, sounds and feels like: sparks and spray at the contact point, a camera shake
// and a short hit-stop that grow with the damage, the damage as a number rising from the point,
// a hit sound; on a kill, the wreck starts to burn and sink at once (the level still hears of the
// kill when its report falls due). One per level scene; the contact handlers report to it.
//
// Purely cosmetic: nothing here changes health, reports or the game's random sequence. The one
// thing it touches outside itself is the game time scale, during a hit-stop, and it gives that
// back only when nobody else (a pause, a finished level) has changed it in the meantime.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderSystem.h"

namespace iw {

class Camera;
class HealthBar;
class Material;
class Mesh;
class MeshRenderer;
struct Contact;

class HitFeedback : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline HitFeedback* instance = nullptr;

  // ---- scene settings ----
  AudioClipPtr lightClip;          // hits below heavyFrom damage
  AudioClipPtr heavyClip;          // heavier hits and kills
  int32_t heavyFrom = 25;
  float volume = 1.0f;
  float shakePerDamage = 0.012f;   // camera shake, world units per point of damage
  float maxShake = 0.7f;
  float hitStopBase = 0.03f;       // seconds of real time, plus hitStopPerDamage per point
  float hitStopPerDamage = 0.0025f;
  float maxHitStop = 0.14f;
  float hitStopScale = 0.05f;      // the time scale during a hit-stop
  float numberSeconds = 1.1f;      // how long a damage number rises (a kill's stays longer)
  int32_t maxParticles = 900;

  // ---- the contact handlers' call ----
  // A ram took `damage` off the bar of `victim` at this contact (after the write, before any
  // death). Does nothing without a HitFeedback in the scene.
  // `bounce`: a later contact of a ram already shown, whose extra damage joins that ram's number
  // (no second burst or sound unless it sinks the vessel).
  static void report(const Contact& c, int32_t damage, HealthBar& victim, bool bounce = false);
  // The same for a point: the feedback of one hit on the vessel that carries `victim`.
  void hit(vec3 point, vec3 normal, int32_t damage, HealthBar& victim, bool bounce = false);

  // ---- what the hit shows, for tests and scripts ----
  struct Number {
    vec3 origin{0};
    float age = 0;
    int32_t value = 0;
    bool toPlayer = false;  // damage the player took (red) rather than dealt
    bool kill = false;      // the hit sank the vessel: "SUNK!" under the number
    const HealthBar* of = nullptr;  // whose damage (compared only, never followed)
  };
  const std::vector<Number>& numbers() const { return numbers_; }
  int32_t hits() const { return hits_; }
  int32_t bursts() const { return bursts_; }       // spark bursts: one per contact point
  int32_t wrecks() const { return wrecks_; }
  int32_t liveParticles() const { return int32_t(particles_.size()); }
  bool hitStopActive() const { return stopLeft_ > 0; }
  float hitStopLeft() const { return stopLeft_; }
  // The hit-stop and the shake for a damage (seconds of real time, world units).
  float hitStopFor(int32_t damage) const;
  float shakeFor(int32_t damage) const;
  float lifeOf(const Number& n) const;
  // The font size of a damage number (pixels on a 720-pixel-high screen): bigger hits, bigger.
  static int fontSizeFor(int32_t damage);

  // Fire and smoke rising from a burning wreck, per call (a wreck calls this every frame).
  void burn(vec3 at, float strength);
  // A thin trail of dark smoke from a damaged engine, per call (every frame while it smokes).
  void smoke(vec3 at, float strength);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;
  void onGui() override;

 private:
  enum class Kind : uint8_t { Spark, Spray, Fire, Smoke };
  struct Particle {
    vec3 p, v;
    float age, life, size, grow;
    Color color;
    Kind kind;
  };
  void emit(Kind k, vec3 p, vec3 v, float life, float size, float grow, Color c);
  void sparksAndSpray(vec3 point, vec3 normal, int32_t damage);
  void startHitStop(float seconds);
  void endHitStop();
  void makeWreck(HealthBar& victim);
  // A wreck for each vessel, built parked while the level starts, so a kill only poses it.
  struct ParkedWreck;
  void prepareWrecks();
  void parkWreck(HealthBar& bar);
  void topUp(ParkedWreck& p);
  Entity* addWreckPiece(Entity& wreck, MeshRenderer& r);
  static bool sinks(MeshRenderer& r);
  void makeDrawables();
  void drawFor(Camera& cam);
  float rnd(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

  std::vector<Particle> particles_;
  std::vector<Number> numbers_;
  std::minstd_rand rng_{12345u};  // its own: cosmetic noise never shifts the game's random numbers
  int32_t hits_ = 0, bursts_ = 0, wrecks_ = 0;
  float stopLeft_ = 0;
  double lastBurstTime_ = -1;
  vec3 lastBurstPoint_{0};
  float burnCarry_ = 0;
  struct WreckPiece {
    Ref<Entity> piece;
    Ref<MeshRenderer> source;
  };
  struct ParkedWreck {
    Ref<HealthBar> bar;
    Ref<Entity> wreck;
    std::vector<WreckPiece> pieces;
  };
  std::vector<ParkedWreck> parked_;
  std::vector<MeshRenderer*> partsScratch_;
  uint64_t wakesSeen_ = UINT64_MAX;
  int64_t lastTopUp_ = 0;
  float smokeCarry_ = 0;
  RenderHook hook_;
  std::shared_ptr<Mesh> glowMesh_, puffMesh_;
  std::shared_ptr<Material> glowMat_, puffMat_;
};

// The hull of a sunk vessel: a charred copy of its meshes that heels over, burns and goes down,
// then removes itself. Made by HitFeedback on a kill.
class SinkingWreck : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float sinkSeconds = 6;  // until it is gone
  float depth = 6;        // how far it sinks, world units
  float heel = 35;        // degrees it rolls over while sinking

  void start() override;
  void update() override;
  float age() const { return age_; }

 private:
  float age_ = 0;
  vec3 start_{0};
  quat startRot_{1, 0, 0, 0};
};

// A shard of a shattered mesh that falls, slows in the water and sinks out of sight.
class SinkingDebris : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float lifetime = 7;
  float waterDrag = 5;

  void start() override;
  void fixedUpdate() override;

 private:
  bool wet_ = false;
};

}  // namespace iw
