#pragma once
// The open sea: four directional waves drawn by the ocean shader on a projected grid, and the
// same wave sum as a height query for game code.
#include <algorithm>
#include <cfloat>
#include <limits>

#include "game/ocean/MaterialRef.h"
#include "game/ocean/OceanGrid.h"
#include "game/ocean/VectorHelpers.h"
#include "platform/core/Component.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/vehicle/WaterSurface.h"

namespace iw {

// Boats float on it: while enabled it is the active water surface.
class Ocean : public Component, public WaterSurface {
 public:
  static void describe();  // registers this type, its fields and its operations
  // ---- settings (stored with the scene; the write operations clamp) ----
  ocean::MaterialRef mat;
  Ref<Light> sun;
  float windAngle = 0;
  vec4 waveAngles{0, 17, 0, 0};
  vec4 waveSpeeds{1, 3, 0, 0};
  static constexpr float kCalmSeaScale = 0.4f;  // the waves' share left with the calm-sea setting
  vec4 waveScales{0.5f, 2, 0, 0};
  vec4 waveLengths{8, 30, 10, 10};
  vec4 waveExponents{1, 4, 1, 1};
  float normalMapAngle0 = 0;
  float normalMapAngle1 = 36;
  float normalMapSpeed0 = 0.5f;
  float normalMapSpeed1 = 0.3f;
  float foamMapAngle = 180;
  float foamMapSpeed = 0.05f;
  int32_t meshResolutionX = 200;
  int32_t meshResolutionY = 150;
  float meshBoundsSize = 10000;
  bool mainCameraOnly = false;
  bool sceneCameraFixFarPlane = true;
  float sceneCameraFarPlane = 1000;

  // ---- working state ----
  vec4 waveOffsets{0};
  vec4 waveDirection01{0};
  vec4 waveDirection23{0};
  vec4 waveConstants{0};
  vec4 waveDerivativeConstants{0};
  vec2 normalMapOffset0{0}, normalMapOffset1{0};
  vec2 foamMapOffset{0};
  Ref<MeshRenderer> meshRenderer;
  // The renderer holds the mesh too, so the mesh filter is the same component.
  Ref<MeshRenderer> meshFilter;
  float position = 0;
  float scaleSum = 0;
  float farPlaneDuringRendering = 0;
  // Static, like the scene-view camera below: one value serves every Ocean, so switching it for
  // one switches it for all.
  static inline bool DebugMode = false;
  // What stands for the editor's scene-view camera: a free debug camera, when there is one.
  static inline Ref<Camera> sceneViewCamera;

  // ---- settings operations: read with no argument, write with one ----
  ocean::MaterialRef OceanMaterial() const { return mat; }
  void OceanMaterial(ocean::MaterialRef m) { mat = std::move(m); }
  Light* SunLight() const { return sun.get(); }
  void SunLight(Ref<Light> l) { sun = std::move(l); }
  float WindAngle() const { return windAngle; }
  void WindAngle(float v) { windAngle = clampAngle(v); }
  float WaveAngle0() const { return waveAngles.x; }
  void WaveAngle0(float v) { waveAngles.x = clampAngle(v); }
  float WaveAngle1() const { return waveAngles.y; }
  void WaveAngle1(float v) { waveAngles.y = clampAngle(v); }
  float WaveAngle2() const { return waveAngles.z; }
  void WaveAngle2(float v) { waveAngles.z = clampAngle(v); }
  float WaveAngle3() const { return waveAngles.w; }
  void WaveAngle3(float v) { waveAngles.w = clampAngle(v); }
  float WaveSpeed0() const { return waveSpeeds.x; }
  void WaveSpeed0(float v) { waveSpeeds.x = atLeast(v, 0); }
  float WaveSpeed1() const { return waveSpeeds.y; }
  void WaveSpeed1(float v) { waveSpeeds.y = atLeast(v, 0); }
  float WaveSpeed2() const { return waveSpeeds.z; }
  void WaveSpeed2(float v) { waveSpeeds.z = atLeast(v, 0); }
  float WaveSpeed3() const { return waveSpeeds.w; }
  void WaveSpeed3(float v) { waveSpeeds.w = atLeast(v, 0); }
  float WaveScale0() const { return waveScales.x; }
  void WaveScale0(float v) { waveScales.x = atLeast(v, 0); }
  float WaveScale1() const { return waveScales.y; }
  void WaveScale1(float v) { waveScales.y = atLeast(v, 0); }
  float WaveScale2() const { return waveScales.z; }
  void WaveScale2(float v) { waveScales.z = atLeast(v, 0); }
  float WaveScale3() const { return waveScales.w; }
  void WaveScale3(float v) { waveScales.w = atLeast(v, 0); }
  float WaveLength0() const { return waveLengths.x; }
  void WaveLength0(float v) { waveLengths.x = atLeastLength(v); }
  float WaveLength1() const { return waveLengths.y; }
  void WaveLength1(float v) { waveLengths.y = atLeastLength(v); }
  float WaveLength2() const { return waveLengths.z; }
  void WaveLength2(float v) { waveLengths.z = atLeastLength(v); }
  float WaveLength3() const { return waveLengths.w; }
  void WaveLength3(float v) { waveLengths.w = atLeastLength(v); }
  float WaveSharpness0() const { return waveExponents.x; }
  void WaveSharpness0(float v) { waveExponents.x = atLeast(v, 1); }
  float WaveSharpness1() const { return waveExponents.y; }
  void WaveSharpness1(float v) { waveExponents.y = atLeast(v, 1); }
  float WaveSharpness2() const { return waveExponents.z; }
  void WaveSharpness2(float v) { waveExponents.z = atLeast(v, 1); }
  float WaveSharpness3() const { return waveExponents.w; }
  void WaveSharpness3(float v) { waveExponents.w = atLeast(v, 1); }
  float NormalMapAngle0() const { return normalMapAngle0; }
  void NormalMapAngle0(float v) { normalMapAngle0 = clampAngle(v); }
  float NormalMapAngle1() const { return normalMapAngle1; }
  void NormalMapAngle1(float v) { normalMapAngle1 = clampAngle(v); }
  float NormalMapSpeed0() const { return normalMapSpeed0; }
  void NormalMapSpeed0(float v) { normalMapSpeed0 = atLeast(v, 0); }
  float NormalMapSpeed1() const { return normalMapSpeed1; }
  void NormalMapSpeed1(float v) { normalMapSpeed1 = atLeast(v, 0); }
  float FoamMapAngle() const { return foamMapAngle; }
  void FoamMapAngle(float v) { foamMapAngle = clampAngle(v); }
  float FoamMapSpeed() const { return foamMapSpeed; }
  void FoamMapSpeed(float v) { foamMapSpeed = atLeast(v, 0); }
  int32_t ScreenSpaceMeshResolutionX() const { return meshResolutionX; }
  void ScreenSpaceMeshResolutionX(int32_t v);
  int32_t ScreenSpaceMeshResolutionY() const { return meshResolutionY; }
  void ScreenSpaceMeshResolutionY(int32_t v);
  float ScreenSpaceMeshBoundsSize() const { return meshBoundsSize; }
  void ScreenSpaceMeshBoundsSize(float v);
  bool MainCameraOnly() const { return mainCameraOnly; }
  void MainCameraOnly(bool v) { mainCameraOnly = v; }
  bool SceneCameraFixFarPlane() const { return sceneCameraFixFarPlane; }
  void SceneCameraFixFarPlane(bool v) { sceneCameraFixFarPlane = v; }
  float SceneCameraFarPlane() const { return sceneCameraFarPlane; }
  void SceneCameraFarPlane(float v) { sceneCameraFarPlane = atLeast(v, 0); }

  // ---- per frame ----
  void UpdateParams();
  void SendParamsToShader();

  // ---- projected grid ----
  void CreateQuadMesh();
  void IntersectFrustumEdgeWaterPlane(vec3 start, vec3 end, ocean::PointList& points) const;
  void IntersectFrustumWaterPlane(const Camera& camera, ocean::PointList& points) const;
  static ocean::PointList ProjectPointsToNdc(const mat4& viewProj, const ocean::PointList& points);
  // The free function doing this work reads the first point without a check, so an empty list must
  // be ruled out before the call.
  static mat4 MapNdcBoundingBoxToFullscreen(const ocean::PointList& ndcPoints);
  void PreRender(Camera& camera);
  void PostRender(Camera& camera);
  // Why the last PreRender left the per-camera values alone (None: it wrote them).
  ocean::GridSkip lastSkip() const { return lastSkip_; }
  // How many times CreateQuadMesh built a mesh.
  int meshBuilds() const { return meshBuilds_; }

  // ---- height query ----
  float GetHeightAt(vec3 point) const;
  // Forwards to GetHeightAt, so code holding only a WaterSurface gets the same answer as code that
  // knows the Ocean.
  float heightAt(vec3 worldPos) const override { return GetHeightAt(worldPos); }

  // ---- hooks ----
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  // The shortest wave a write accepts. The wave number 2 pi / L multiplies positions and
  // offsets and then the heights and sharpness; from lengths near the smallest floats it
  // overflows, and one infinity makes every height NaN (a flat wave too: 0 x NaN). A centimetre
  // keeps the wave number at most 628, so every derived value stays finite for any position a
  // level can hold, and no grid could draw a shorter wave anyway.
  static constexpr float kMinLength = 0.01f;
  // NaN too becomes the minimum.
  static float atLeastLength(float v) { return v >= kMinLength ? v : kMinLength; }
  static float clampAngle(float v) { return std::clamp(v, 0.0f, 360.0f); }
  static float atLeast(float v, float lo) { return v < lo ? lo : v; }

 private:
  bool gridFits(int32_t resX, int32_t resY) const;
  void registerHooks();
  void drawDebugRays(Camera& camera, const std::array<ocean::CornerRay, 4>& rays);
  void drawDebugPoints(Camera& camera, const ocean::PointList& points);
  RenderHook preCullHook_, postRenderHook_;
  ocean::GridSkip lastSkip_ = ocean::GridSkip::None;
  int meshBuilds_ = 0;
  float builtGridScale_ = 1.0f;  // the quality's grid factor the mesh was built with
  int filteredForQuality_ = -1;  // the quality version the maps' filtering follows
};

// An extra camera setting for the ocean's shaders: makes its camera render depth and normals.
class OceanCamera : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Camera> cam;
  void awake() override;
  void start() override;
  void update() override;
};


}  // namespace iw
