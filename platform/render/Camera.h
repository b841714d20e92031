#pragma once
// Cameras. View space looks along -z: worldToCameraMatrix() = viewMatrix(position, rotation);
// projectionMatrix() = perspective(fov, aspect, near, far) (or an orthographic box), mapping to
// [-1, 1] on all axes. Screen coordinates are pixels from the bottom-left of the target;
// viewport coordinates are 0..1 over the camera's rect.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Geometry.h"
#include "platform/render/Texture.h"

namespace iw {

enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

// Bits: what extra textures a camera renders before its main pass.
enum DepthTextureMode : int32_t {
  kDepthNone = 0,
  kDepthTexture = 1,    // iw_cameraDepth: the depth buffer (non-linear), sampler2D
  kDepthNormals = 2,    // iw_cameraDepthNormals: rg = view normal xy * 0.5 + 0.5, ba = linear depth 0..1 (16 bit)
};

class Camera : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0;                // lower renders first
  vec4 rect{0, 0, 1, 1};          // normalised viewport: x, y (bottom-left), width, height
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, world units
  int32_t depthTextureMode = kDepthNone;
  // Render into this texture instead of the screen (the minimap).
  std::shared_ptr<RenderTexture> targetTexture;

  void onEnable() override;
  void onDisable() override;

  // Width / height of the pixel rect unless set explicitly.
  float aspect() const;
  void setAspect(float a) { aspectOverride_ = a; }
  void resetAspect() { aspectOverride_ = 0; }

  // Pixel rect on the target: x, y (bottom-left), width, height.
  vec4 pixelRect() const;
  int pixelWidth() const { return int(pixelRect().z); }
  int pixelHeight() const { return int(pixelRect().w); }
  // Size of what it renders into (the target texture, or the screen).
  vec2 targetSize() const;

  mat4 projectionMatrix() const;
  mat4 worldToCameraMatrix() const;
  mat4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }
  mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // z in and out: distance in front of the camera along its forward, world units.
  vec3 worldToScreenPoint(vec3 world) const;
  vec3 worldToViewportPoint(vec3 world) const;
  vec3 screenToWorldPoint(vec3 screen) const;
  vec3 viewportToWorldPoint(vec3 viewport) const;
  vec3 screenToViewportPoint(vec3 screen) const;
  vec3 viewportToScreenPoint(vec3 viewport) const;
  // From the near plane through the point, unit direction.
  Ray screenPointToRay(vec2 screen) const;
  Ray viewportPointToRay(vec2 viewport) const;

  // Filled after this camera rendered with depthTextureMode set (null before, or headless).
  std::shared_ptr<RenderTexture> depthNormalsTexture() const { return depthNormals_; }

  // The first enabled camera tagged "MainCamera" of the current world.
  static Camera* main();
  // Enabled cameras of `world` (the current world when null), in depth order.
  static std::vector<Camera*> all(const World* world = nullptr);

  // For the renderer.
  std::shared_ptr<RenderTexture> depthNormals_;

 private:
  float aspectOverride_ = 0;
};

// A full-screen pass on a camera's entity: after the camera has drawn, each enabled effect
// (in component order) gets the image so far and writes the next one. `dst` null means the
// camera's final target. Headless runs call it with textures that hold no pixels.
class ImageEffect : public Component {
 public:
  // Effects with minQuality above the current quality level are skipped.
  int32_t minQuality = 0;
  virtual void onRenderImage(RenderTexture& src, RenderTexture* dst) = 0;
};

}  // namespace iw
