#pragma once
// Lights and the scene's environment (ambient, fog, sky).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

enum class LightType { Directional, Point };

// A directional light shines along its entity's forward; a point light from its position,
// fading to nothing at `range`. The brightest directional light is also the sky's sun.
class Light : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1.0f;
  float range = 10.0f;

  void onEnable() override;
  void onDisable() override;
  // Enabled lights of `world` (the current world when null).
  static std::vector<Light*> all(const World* world = nullptr);
};

enum class FogMode { Off, Linear, Exp2 };

// One per scene (the first enabled one counts); without it the defaults below apply.
class Environment : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Color ambient{0.35f, 0.4f, 0.5f, 1};
  FogMode fogMode = FogMode::Off;
  Color fogColor{0.7f, 0.8f, 0.9f, 1};
  float fogStart = 50.0f;
  float fogEnd = 400.0f;
  float fogDensity = 0.005f;
  // Procedural sky: gradient bottom -> horizon -> top, a sun disc along the sun light.
  Color skyTop{0.18f, 0.38f, 0.75f, 1};
  Color skyHorizon{0.7f, 0.82f, 0.93f, 1};
  Color skyBottom{0.25f, 0.32f, 0.4f, 1};
  float sunSize = 0.03f;   // disc radius in radians
  float sunGlow = 8.0f;    // halo sharpness

  void onEnable() override;
  void onDisable() override;
  // The active environment of `world` (the current world when null), or a default one.
  static const Environment& current(const World* world = nullptr);
};

}  // namespace iw
