#pragma once
// The renderer, as a world system. render() draws every enabled camera in depth order:
// pre-cull hooks, culling, opaque front to back, transparent back to front, full-screen
// passes, post-render hooks. The GUI layer draws after render() (a later system); the app
// swaps the window after the world's step. Without a Window it is headless: no GL call at all,
// yet cameras, hooks and full-screen passes run the same C++ so game logic is identical.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Geometry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace iw {

class Window;
class Environment;
class Light;
class MeshRenderer;

// Removes its hook when destroyed or reset (safe after the render system is gone).
class RenderHook {
 public:
  RenderHook() = default;
  RenderHook(RenderHook&&) noexcept = default;
  RenderHook& operator=(RenderHook&& o) noexcept;
  ~RenderHook() { reset(); }
  void reset();
  explicit operator bool() const { return !list_.expired(); }

 private:
  friend class RenderSystem;
  struct Entry;
  struct List;
  RenderHook(std::weak_ptr<List> l, uint64_t id) : list_(std::move(l)), id_(id) {}
  std::weak_ptr<List> list_;
  uint64_t id_ = 0;
};

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int culled = 0;
  int64_t triangles = 0;
};

class RenderSystem : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Render; }
  using CameraHook = std::function<void(Camera&)>;

  // window null: headless, the screen is `headlessWidth` x `headlessHeight` for the maths.
  explicit RenderSystem(World& world, Window* window = nullptr, int headlessWidth = 1280, int headlessHeight = 720);
  ~RenderSystem() override;

  bool headless() const { return window_ == nullptr; }
  Window* window() const { return window_; }
  World& world() const { return world_; }

  // Camera hooks, one shared list each, called for every camera that renders.
  [[nodiscard]] RenderHook addPreCull(CameraHook fn);
  [[nodiscard]] RenderHook addPostRender(CameraHook fn);

  void beginFrame() override;  // screen size, quality
  void render() override;
  void sceneLoaded(Scene&) override { sceneFrames_ = 0; }
  void endFrame() override;    // drops this frame's queued draws; does not swap
  void addedToWorld() override;  // takes in the cameras, lights and renderers already enabled

  // Draws `mesh` with `material` this frame, in every camera (or only `camera`). Call before
  // render() or from a pre-cull hook.
  void drawMesh(std::shared_ptr<Mesh> mesh, const mat4& model, std::shared_ptr<Material> material, int subMesh = 0,
                Camera* camera = nullptr);

  // Draws a full-screen triangle with `material` into `dst` (null: the current camera's
  // final target), with `src` bound as u_mainTex. Without a material it copies. No-op headless.
  // The material's shader gets the source also as "_MainTex" and its size as
  // u_mainTex_texelSize (1/w, 1/h, w, h). Use the vertex shader "include/fullscreen.glsl" way:
  // a_position is already in clip space, a_uv 0..1.
  // `region` (viewport 0..1: x, y, width, height of the destination) limits the draw to that
  // part; the rest of the destination is left as it is.
  static void blit(RenderTexture* src, RenderTexture* dst, Material* material = nullptr, const vec4* region = nullptr);
  // The parts of the current camera's image (viewport 0..1: x, y, width, height) that the
  // parts of its opaque draws below world height `y` cover, as at most out.size() rectangles
  // (nearby ones merged); returns how many. Conservative: a draw that reaches behind the camera
  // covers the whole image. Effects that only change such parts (light under the water) draw
  // there alone.
  int opaqueRegionsBelow(float y, std::span<vec4> out) const;
  // A render texture from a pool, valid until the end of the frame (extra passes of effects).
  // Works headless too (no pixels then).
  static std::shared_ptr<RenderTexture> temporary(int width, int height, DepthBuffer depth = DepthBuffer::None);

  // Reads the default framebuffer (what the window shows), bottom row first. Call after the
  // frame has drawn and before Window::swap(). Empty headless.
  Image readScreen() const;
  // readScreen() to a PNG.
  bool screenshot(const std::string& path, std::string* error = nullptr) const;

  const RenderStats& stats() const { return stats_; }
  // Headless: the frustum of the last camera that rendered (null before any), for visibility
  // asked after the fact.
  const Frustum* lastCameraFrustum() const { return hasLastFrustum_ ? &lastFrustum_ : nullptr; }
  // Colour shown where no camera draws (also the whole screen when there is no camera).
  Color noCameraColor{0, 0, 0, 1};
  // The camera being rendered (inside hooks and effects), else null.
  Camera* currentCamera() const { return current_; }
  static RenderSystem* active();  // the render system of the current world, or null
  // True during a level's warm-up pass (early in each scene): every renderer of the world, the
  // parked effects and wrecks too, is drawn once, unseen, so that the driver compiles each
  // shader state the level will show before play rather than in the middle of it.
  bool warmingUp() const { return warming_; }

  // What this world has enabled, in enable order. The components keep these lists themselves
  // as they are enabled and disabled (there is one list per world, not one per process).
  void track(Camera* c, bool enabled);
  void track(Light* l, bool enabled);
  void track(Environment* e, bool enabled);
  void track(MeshRenderer* r, bool enabled);
  const std::vector<Camera*>& enabledCameras() const { return cameras_; }
  const std::vector<Light*>& enabledLights() const { return lights_; }
  const std::vector<Environment*>& enabledEnvironments() const { return environments_; }
  const std::vector<MeshRenderer*>& enabledRenderers() const { return renderers_; }

 private:
  struct Impl;
  // One camera: cull and sort, the effects, the target, the draws, then the effect chain.
  void renderCamera(Camera& cam);
  void cullAndSort(Camera& cam);
  void addWarmUpDraws(MeshRenderer& r);
  void collectEffects(Camera& cam);
  void drawDepthNormals(Camera& cam, int sceneW, int sceneH);
  std::shared_ptr<RenderTexture> bindSceneTarget(Camera& cam, const vec4& rect, int sceneW, int sceneH);
  void drawScene(Camera& cam, bool offscreen);
  void finishCamera(Camera& cam, const std::shared_ptr<RenderTexture>& scene, int pw, int ph);
  void runEffects(std::shared_ptr<RenderTexture> src, bool copyAtEnd);
  void warmUp();
  // Every shader of the asset folder, read once at the first frame, so that no level frame
  // parses one on first use.
  void readAllShaders();
  const Environment& env() const;
  World& world_;
  Window* window_;
  int headlessW_, headlessH_;
  std::shared_ptr<RenderHook::List> preCull_, postRender_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  Camera* current_ = nullptr;
  bool shadersRead_ = false;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<Environment*> environments_;
  std::vector<MeshRenderer*> renderers_;
  Frustum lastFrustum_{};
  bool hasLastFrustum_ = false;
  bool warming_ = false;
  int sceneFrames_ = 0;
};

}  // namespace iw
