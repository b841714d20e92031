/*
 * Holds the settings and running state of the caustics effect. The setters limit what they store,
 * UpdateParams() advances the pattern offsets from the angles and speeds, and SendParamsToShader()
 * hands the result to the material.
 */
#pragma once
// Light patterns on whatever lies under the water, laid over the camera's image.
#include "game/ocean/MaterialRef.h"
#include "game/ocean/VectorHelpers.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace iw {

class CausticsImageEffect : public ImageEffect {
 public:
  static void describe();  // registers this type, its fields and its operations
  // With no material set, the effect passes the image on unchanged.
  ocean::MaterialRef mat;
  Ref<Light> sun;
  float patternAngle0 = 0;
  float patternAngle1 = 100;
  float patternSpeed0 = 1;
  float patternSpeed1 = 0.5f;

  // Running totals of the scroll, kept from frame to frame; a new speed or angle changes the
  // movement from there on without a jump.
  vec2 patternOffset0{0}, patternOffset1{0};
  // Set in start(); until then the camera-dependent globals are not sent.
  Ref<Camera> cam;

  ocean::MaterialRef CausticsMaterial() const { return mat; }
  void CausticsMaterial(ocean::MaterialRef m) { mat = std::move(m); }
  Light* SunLight() const { return sun.get(); }
  void SunLight(Ref<Light> l) { sun = std::move(l); }
  float PatternAngle0() const { return patternAngle0; }
  // Limits the angle and does not wrap it: 400 becomes 360, not 40.
  void PatternAngle0(float v) { patternAngle0 = std::clamp(v, 0.0f, 360.0f); }
  float PatternAngle1() const { return patternAngle1; }
  void PatternAngle1(float v) { patternAngle1 = std::clamp(v, 0.0f, 360.0f); }
  float PatternSpeed0() const { return patternSpeed0; }
  void PatternSpeed0(float v) { patternSpeed0 = v < 0 ? 0 : v; }
  float PatternSpeed1() const { return patternSpeed1; }
  void PatternSpeed1(float v) { patternSpeed1 = v < 0 ? 0 : v; }

  void UpdateParams();
  void SendParamsToShader();

  void awake() override;
  void start() override;
  void update() override;
  void onRenderImage(RenderTexture& src, RenderTexture* dst) override;
};

}  // namespace iw
