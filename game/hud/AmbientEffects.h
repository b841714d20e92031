#pragma once
// Small motion for the scenes: bobbing floats, scrolling and drifting textures, the shader-driven
// fireball, a tumbling lens-flare holder and a flash light that goes out. All run in scaled game
// time, so they stand still while a level is paused.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

// Bobs about its rest position with the physics clock and spins about the world vertical.
class Floater : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float degreesPerSecond = 15;
  float amplitude = 0.5f;
  float frequency = 1;

  void start() override;
  void update() override;
  vec3 restPosition() const { return posOffset; }
  // Height above the rest position at game time t.
  static float bob(float t, float amplitude, float frequency);

 private:
  vec3 posOffset{0};
  vec3 tempPos{0};
};

// Two textures scrolled horizontally from the elapsed game time (set, not accumulated).
class WaterScroll : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float scrollSpeed1 = -0.07f;
  float scrollSpeed2 = -0.07f;
  Ref<MeshRenderer> WaterRenderer;
  std::string name1 = "_MainTex";
  std::string name2 = "_SpecTex";

  void start() override;
  void update() override;
};

// The main texture drifts; runs after every other frame step.
class Animationtexture : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  vec2 Animationspeed{-0.5f, 0};

  void lateUpdate() override;
  vec2 offset() const { return uvOffset; }

 private:
  vec2 uvOffset{0};
};

// Drives the fireball shader: colour channels taking turns, a growing range and a falling clip.
class GraphicExplosion : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float loopduration = 0;  // colour cycle period, seconds (set in the template, above 0)
  static constexpr float kLifetime = 7.0f;

  void awake() override;
  void prepare() override;
  void update() override;
  // The channel weights at game time t for period L, summing to 1.
  static vec3 channelFactor(float t, float L);
  float rampTime() const { return ramptime; }
  float alphaTime() const { return alphatime; }

 private:
  float ramptime = 0;
  float alphatime = 1;
  // Its own material copy and properties, made ahead (the copy is made once, on first use).
  void primeMaterial();
  bool removalRequested_ = false;
  bool warned_ = false;
};

// Tumbles slowly about its own axes.
class RotateFlareHolder : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  void update() override;
};

// A flash: range 15 while more than 0.1 s of its half second is left, then dark for good.
class light_control : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<iw::Light> Light;  // its own light when not set

  void start() override;
  void update() override;
  float remaining() const { return timeout; }

 private:
  float timeout = 0.5f;
};

}  // namespace iw
