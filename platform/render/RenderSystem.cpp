#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/render/Window.h"

namespace iw {

// ---------------------------------------------------------------- hooks

struct RenderHook::Entry {
  // Real ids start at 1, so the 0 that a reset handle carries matches no entry.
  uint64_t id = 0;
  std::function<void(Camera&)> fn;
};

// The callbacks of one event, in the order they were added. Handles find their entry by id and
// hold the list weakly, so a handle may outlive the render system.
struct RenderHook::List {
  // Shared pointers so a hook that adds or removes hooks while the list runs is safe.
  std::vector<std::shared_ptr<Entry>> entries;
  uint64_t nextId = 1;
  int running = 0;
  bool holes = false;

  // The size is read again on each step, so a hook added during the run is called in the same
  // pass. The local shared pointer keeps the entry alive even if the vector reallocates.
  void run(Camera& cam) {
    ++running;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::shared_ptr<Entry> e = entries[i];
      if (e->fn) e->fn(cam);
    }
    // Runs can nest, so emptied entries are swept only when the outermost one ends; an earlier
    // sweep would shift the indices of a loop still going.
    if (--running == 0 && holes) {
      std::erase_if(entries, [](const std::shared_ptr<Entry>& e) { return !e->fn; });
      holes = false;
    }
  }
};

// The hook this handle held before is removed first; otherwise it would stay registered with no
// handle left to remove it.
RenderHook& RenderHook::operator=(RenderHook&& o) noexcept {
  if (this != &o) {
    reset();
    list_ = std::move(o.list_);
    id_ = o.id_;
    o.list_.reset();
    o.id_ = 0;
  }
  return *this;
}

void RenderHook::reset() {
  if (auto l = list_.lock()) {
    for (auto it = l->entries.begin(); it != l->entries.end(); ++it) {
      if ((*it)->id != id_) continue;
      if (l->running) {
        (*it)->fn = nullptr;
        l->holes = true;
      } else {
        // No run is in progress here, so erasing cannot move entries under a loop index.
        l->entries.erase(it);
      }
      break;
    }
  }
  list_.reset();
  id_ = 0;
}

// ---------------------------------------------------------------- internals

namespace {

// The system whose render() is executing, null outside it. It lets the static functions reach the
// right system when several worlds exist.
RenderSystem* g_rendering = nullptr;

// Names of the uniforms the renderer feeds (see Shader.h); kept as strings once.
const std::string kModel = "iw_model", kView = "iw_view", kProj = "iw_proj", kViewProj = "iw_viewProj",
                  kInvViewProj = "iw_invViewProj", kNormalMatrix = "iw_normalMatrix", kCameraPos = "iw_cameraPos",
                  kTime = "iw_time", kScreenSize = "iw_screenSize", kAmbient = "iw_ambient", kSunDir = "iw_sunDir",
                  kSunColor = "iw_sunColor", kPointCount = "iw_pointCount", kPointPos = "iw_pointPos",
                  kPointColor = "iw_pointColor", kFogColor = "iw_fogColor", kFogParams = "iw_fogParams",
                  kSkyTop = "iw_skyTop", kSkyHorizon = "iw_skyHorizon", kSkyBottom = "iw_skyBottom",
                  kSunParams = "iw_sunParams", kClipPlanes = "iw_clipPlanes", kMainTexName = "u_mainTex",
                  kMainTexAlias = "_MainTex", kTexelSize = "u_mainTex_texelSize", kDepthNormalsTex = "iw_cameraDepthNormals",
                  kDepthTex = "iw_cameraDepth", kQuality = "iw_quality";

constexpr int kMaxPoints = 8;
constexpr int kSkyQueue = 2500;  // the sky fills what opaque geometry left, before transparents

// Shows a render texture's depth attachment as a texture (the camera depth for effects).
class DepthView : public Texture {
 public:
  DepthView() : Texture(1, 1, false) {
    wrapMode = WrapMode::Clamp;
    filterMode = FilterMode::Point;
  }
  RenderTexture* rt = nullptr;
  uint32_t nativeHandle() override {
    const uint32_t h = rt ? rt->depthHandle() : 0;
    if (gpu::available()) glBindTexture(GL_TEXTURE_2D, h);
    return h;
  }
};

// One sub-mesh to draw for the current camera. The pointers do not own anything: the renderers or
// the queue keep the mesh and material alive, and the list is rebuilt for each camera.
struct Draw {
  Mesh* mesh;
  Material* material;
  int subMesh;
  mat4 model;
  Bounds bounds;
  int queue;
  bool transparent;
  float distance;
};

// A drawMesh() request. It shares ownership because the caller may let go of the mesh or material
// before render() runs. A null camera means every camera draws it.
struct Queued {
  std::shared_ptr<Mesh> mesh;
  mat4 model;
  std::shared_ptr<Material> material;
  int subMesh;
  Camera* camera;
};

// A texture lent out by temporary(). inUse lasts until endFrame(), and idleFrames counts the
// frames in a row without a request.
struct Pooled {
  std::shared_ptr<RenderTexture> rt;
  bool inUse = false;
  int idleFrames = 0;
};

struct CameraState {
  mat4 view{1}, proj{1}, viewProj{1}, invViewProj{1};
  vec3 position{0};
  vec4 screenSize{1};
  vec4 clip{0.3f, 1000, 0, 0};
};

struct LightState {
  vec3 sunDir{0, 1, 0};
  vec3 sunColor{0};
  vec3 ambient{0.35f, 0.4f, 0.5f};
  int pointCount = 0;
  vec4 pointPos[kMaxPoints];
  vec4 pointColor[kMaxPoints];
};

}  // namespace

struct WarmKey {
  const Shader* shader;
  const Mesh* mesh;  // the software driver compiles again for a mesh it has not drawn yet
  uint64_t state;
  bool operator==(const WarmKey&) const = default;
};

struct RenderSystem::Impl {
  // The frame's lists, sized once for a busy level so that drawing never grows them.
  Impl() {
    queued.reserve(1024);
    draws.reserve(4096);
    cameras.reserve(16);
    effects.reserve(16);
    points.reserve(64);
    pool.reserve(16);
  }
  std::vector<Queued> queued;
  std::vector<Draw> draws;
  std::vector<MeshRenderer*> everyRenderer;  // the warm-up pass's list
  std::vector<WarmKey> warmKeys;             // the shader states it has drawn, per camera
  std::vector<Camera*> cameras;
  std::vector<ImageEffect*> effects;
  std::vector<Light*> points;
  std::vector<Pooled> pool;
  std::shared_ptr<Mesh> fullscreen;
  std::shared_ptr<Material> copy, sky, depthNormals;
  std::shared_ptr<DepthView> depthView = std::make_shared<DepthView>();
  std::shared_ptr<RenderTexture> msaaTarget;
  std::shared_ptr<Texture> noDepth;
  // 1x1 depth-and-normals texture that says "sky" (up normal, depth at the far plane).
  std::shared_ptr<Texture> noDepthNormals() {
    if (!noDepth) {
      noDepth = std::make_shared<Texture>(1, 1, false);
      noDepth->wrapMode = WrapMode::Clamp;
      noDepth->filterMode = FilterMode::Point;
      noDepth->setPixel(0, 0, Color(0.5f, 0.5f, 1.0f, 1.0f));
      noDepth->apply();
    }
    return noDepth;
  }
  CameraState cam;
  LightState light;
  // Where "the camera's final target" is while a camera renders.
  RenderTexture* finalTarget = nullptr;
  vec4 finalViewport{0};
  bool gpu = false;

  // Only an exact match of size and depth kind is reused. A texture stays taken for the rest of
  // the frame, so two equal requests in one frame give two different textures and an effect never
  // reads the one it writes.
  std::shared_ptr<RenderTexture> temporary(int w, int h, DepthBuffer d) {
    for (auto& p : pool)
      if (!p.inUse && p.rt->depthBuffer() == d && p.rt->width() == w && p.rt->height() == h) {
        p.inUse = true;
        p.idleFrames = 0;
        return p.rt;
      }
    Pooled p;
    p.rt = std::make_shared<RenderTexture>(w, h, d, 0);
    p.inUse = true;
    pool.push_back(p);
    return p.rt;
  }
  void endFrame() {
    // A texture used this frame goes back to the pool with a count of 0. One left alone is dropped
    // at its 121st idle frame in a row.
    for (auto& p : pool) {
      if (!p.inUse) ++p.idleFrames;
      p.inUse = false;
    }
    // Sizes no longer asked for (after a resize) are dropped after a while.
    std::erase_if(pool, [](const Pooled& p) { return p.idleFrames > 120; });
  }

  // Creates what is still missing, so repeated calls are cheap. It needs a working GPU context,
  // which both callers check first.
  void ensureResources() {
    if (!fullscreen) {
      fullscreen = std::make_shared<Mesh>();
      fullscreen->name = "fullscreen triangle";
      // One triangle that overhangs the screen covers it without a diagonal seam. The screen ends
      // halfway along each leg, at x = 1 between -1 and 3, where u is halfway between 0 and 2, so
      // the visible part has uv 0..1.
      fullscreen->setPositions({{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}});
      fullscreen->setUvs({{0, 0}, {2, 0}, {0, 2}});
      fullscreen->setIndices({0, 1, 2});
      fullscreen->recalculateBounds();
    }
    if (!copy) {
      copy = std::make_shared<Material>(Shader::find("blit"));
      copy->name = "blit";
      copy->depthTest = false;
      copy->depthWrite = false;
      copy->cull = CullMode::Off;
    }
    if (!sky) sky = Material::create("sky");
    if (!depthNormals) {
      depthNormals = std::make_shared<Material>(Shader::find("depthNormals"));
      depthNormals->name = "depthNormals";
    }
  }
};

RenderSystem::RenderSystem(World& world, Window* window, int headlessWidth, int headlessHeight)
    : world_(world),
      window_(window),
      headlessW_(std::max(1, headlessWidth)),
      headlessH_(std::max(1, headlessHeight)),
      preCull_(std::make_shared<RenderHook::List>()),
      postRender_(std::make_shared<RenderHook::List>()),
      impl_(std::make_unique<Impl>()) {
  if (window_) Screen::setSize(window_->width(), window_->height(), window_->pixelRatio());
  else Screen::setSize(headlessW_, headlessH_, 1.0f);
}

RenderSystem::~RenderSystem() {
  if (g_rendering == this) g_rendering = nullptr;
}

namespace {
// A component is enabled once before it is disabled again (the world sees to it).
template <class T>
void trackIn(std::vector<T*>& list, T* c, bool enabled) {
  // Room for a busy level at the first one, so that things coming and going in play never grow it.
  if (list.capacity() == 0) list.reserve(std::is_same_v<T, MeshRenderer> ? 4096 : 256);
  if (enabled) list.push_back(c);
  else std::erase(list, c);
}
}  // namespace

void RenderSystem::track(Camera* c, bool enabled) { trackIn(cameras_, c, enabled); }
void RenderSystem::track(Light* l, bool enabled) { trackIn(lights_, l, enabled); }
void RenderSystem::track(Environment* e, bool enabled) { trackIn(environments_, e, enabled); }
void RenderSystem::track(MeshRenderer* r, bool enabled) { trackIn(renderers_, r, enabled); }

void RenderSystem::addedToWorld() {
  cameras_.clear();
  lights_.clear();
  environments_.clear();
  renderers_.clear();
  world_.forEachEntity([this](Entity& e) {
    if (!e.activeInHierarchy()) return;
    for (auto& c : e.components()) {
      if (!c->isActiveAndEnabled()) continue;
      Component* k = c.get();
      if (auto* cam = dynamic_cast<Camera*>(k)) cameras_.push_back(cam);
      else if (auto* l = dynamic_cast<Light*>(k)) lights_.push_back(l);
      else if (auto* env = dynamic_cast<Environment*>(k)) environments_.push_back(env);
      else if (auto* r = dynamic_cast<MeshRenderer*>(k)) renderers_.push_back(r);
    }
  });
}

void RenderSystem::readAllShaders() {
  // Inside a frame, so the shader folder is this world's (Shader::find asks the current world).
  if (World::currentOrNull() != &world_) return;
  shadersRead_ = true;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(world_.assetDir()) / "shaders";
  for (const auto& f : std::filesystem::directory_iterator(dir, ec)) {
    if (f.path().extension() != ".vert") continue;
    std::filesystem::path frag = f.path();
    frag.replace_extension(".frag");
    if (!std::filesystem::exists(frag, ec)) continue;
    std::shared_ptr<Shader> sh = Shader::find(f.path().stem().string());
    // With a GPU the programs are built now too, not at their first draw in a level.
    if (sh && !headless() && gpu::available()) sh->compile();
  }
}

// The system that is rendering wins over the current world's, so a hook or effect reaches the
// system that called it. May return null.
RenderSystem* RenderSystem::active() {
  if (g_rendering) return g_rendering;
  World* w = World::currentOrNull();
  return w ? w->system<RenderSystem>() : nullptr;
}

RenderHook RenderSystem::addPreCull(CameraHook fn) {
  auto e = std::make_shared<RenderHook::Entry>();
  e->id = preCull_->nextId++;
  e->fn = std::move(fn);
  preCull_->entries.push_back(e);
  return RenderHook(preCull_, e->id);
}

RenderHook RenderSystem::addPostRender(CameraHook fn) {
  auto e = std::make_shared<RenderHook::Entry>();
  e->id = postRender_->nextId++;
  e->fn = std::move(fn);
  postRender_->entries.push_back(e);
  return RenderHook(postRender_, e->id);
}

void RenderSystem::beginFrame() {
  if (!shadersRead_) readAllShaders();
  if (window_) {
    window_->refreshSize();
    Screen::setSize(window_->width(), window_->height(), window_->pixelRatio());
    static int seenVersion = -1;
    if (Quality::version() != seenVersion) {
      seenVersion = Quality::version();
      if (window_->vsync() != Quality::level().vsync) window_->setVsync(Quality::level().vsync);
    }
  } else {
    Screen::setSize(headlessW_, headlessH_, 1.0f);
  }
}

// Call it after render(): it forgets the queued meshes, so whoever wants one on screen must call
// drawMesh() again each frame.
void RenderSystem::endFrame() {
  impl_->queued.clear();
  impl_->endFrame();
}

// A request without a mesh or material is dropped silently, which lets the later loops use both
// pointers unchecked.
void RenderSystem::drawMesh(std::shared_ptr<Mesh> mesh, const mat4& model, std::shared_ptr<Material> material, int subMesh,
                            Camera* camera) {
  if (!mesh || !material) return;
  impl_->queued.push_back({std::move(mesh), model, std::move(material), subMesh, camera});
}

// Sizes below 1 are raised to 1, so halving a small texture again and again stays valid. With no
// active system the caller gets a fresh texture that no pool tracks. A pooled one should not be
// kept past the frame, as it will be lent out again.
std::shared_ptr<RenderTexture> RenderSystem::temporary(int width, int height, DepthBuffer depth) {
  RenderSystem* rs = active();
  width = std::max(1, width);
  height = std::max(1, height);
  if (!rs) return std::make_shared<RenderTexture>(width, height, depth, 0);
  return rs->impl_->temporary(width, height, depth);
}

// ---------------------------------------------------------------- drawing helpers

namespace {

void setFrameUniforms(Shader& s, const CameraState& c, const LightState& l, const World& w) {
  s.setMatrix(kView, c.view);
  s.setMatrix(kProj, c.proj);
  s.setMatrix(kViewProj, c.viewProj);
  s.setMatrix(kInvViewProj, c.invViewProj);
  s.setVector(kCameraPos, vec4(c.position, 1));
  s.setVector(kScreenSize, c.screenSize);
  s.setVector(kClipPlanes, c.clip);
  const float t = w.time().time;
  s.setVector(kTime, vec4(t, t / 20.0f, std::sin(t), std::cos(t)));
  const Environment& env = Environment::current(&w);
  s.setVector(kAmbient, vec4(env.ambient.r, env.ambient.g, env.ambient.b, 1));
  s.setVector(kSunDir, vec4(l.sunDir, 0));
  s.setVector(kSunColor, vec4(l.sunColor, 1));
  s.setVector(kFogColor, env.fogColor.toVec4());
  s.setVector(kFogParams, vec4(float(int(env.fogMode)), env.fogStart, env.fogEnd, env.fogDensity));
  s.setVector(kSkyTop, env.skyTop.toVec4());
  s.setVector(kSkyHorizon, env.skyHorizon.toVec4());
  s.setVector(kSkyBottom, env.skyBottom.toVec4());
  s.setVector(kSunParams, vec4(env.sunSize, env.sunGlow, 0, 0));
  s.setVector(kQuality, vec4(float(Quality::level().shaderDetail), 0, 0, 0));
}

// Picks the point lights whose range reaches the object's world box, in list order, until the
// quality limit is full; later lights are left out even if they are nearer. Shaders without a
// point count skip the work.
void setLightsFor(Shader& s, const Bounds& b, const LightState& l, const std::vector<Light*>& points) {
  if (!s.hasUniform(kPointCount)) return;
  // The upper bound is the size of the arrays below, so a larger table value cannot write past
  // them.
  const int maxLights = std::clamp(Quality::level().maxPointLights, 0, kMaxPoints);
  vec4 pos[kMaxPoints], col[kMaxPoints];
  int n = 0;
  for (Light* p : points) {
    if (n >= maxLights) break;
    const vec3 lp = p->entity().position();
    // The box point nearest to the light decides. A light at x = 5 with range 3 still reaches a
    // box that ends at x = 2, since the distance equals the range.
    const vec3 closest = glm::clamp(lp, b.min(), b.max());
    if (p->range <= 0 || glm::length(closest - lp) > p->range) continue;
    pos[n] = vec4(lp, p->range);
    col[n] = vec4(p->color.r, p->color.g, p->color.b, 1) * p->intensity;
    ++n;
  }
  // Sent even when it is 0, because the program would otherwise keep the count of the previous
  // object.
  glUniform1i(s.uniformLocation(kPointCount), n);
  if (n > 0) {
    if (int loc = s.uniformLocation(kPointPos); loc >= 0) glUniform4fv(loc, n, &pos[0][0]);
    if (int loc = s.uniformLocation(kPointColor); loc >= 0) glUniform4fv(loc, n, &col[0][0]);
  }
  (void)l;
}

void setModel(Shader& s, const mat4& model) {
  s.setMatrix(kModel, model);
  if (s.hasUniform(kNormalMatrix)) {
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, where
    // the model matrix itself would tilt them.
    const mat3 n = glm::transpose(glm::inverse(mat3(model)));
    glUniformMatrix3fv(s.uniformLocation(kNormalMatrix), 1, GL_FALSE, &n[0][0]);
  }
  // A mirrored transform turns the winding round.
  glFrontFace(glm::determinant(mat3(model)) < 0 ? GL_CCW : GL_CW);
}

// Draws one entry with material m, which need not be d.material: the depth-normals pass puts its
// own in. apply() has to come first, since the uniform calls act on the program it makes current.
// False means nothing was drawn or counted.
bool drawOne(Draw& d, Material& m, const CameraState& c, const LightState& l, const std::vector<Light*>& points,
             const World& w, RenderStats& stats) {
  if (!m.apply()) return false;
  Shader& s = *m.shader();
  setFrameUniforms(s, c, l, w);
  setModel(s, d.model);
  setLightsFor(s, d.bounds, l, points);
  if (!d.mesh->bind()) return false;
  d.mesh->drawSubMesh(d.subMesh);
  ++stats.drawCalls;
  stats.triangles += int64_t(d.mesh->indices(d.subMesh).size() / 3);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- render

void RenderSystem::render() {
  Impl& im = *impl_;
  stats_ = {};
  RenderSystem* prevActive = g_rendering;
  g_rendering = this;
  im.gpu = !headless() && gpu::available();
  if (im.gpu) im.ensureResources();

  // Cameras of this world in depth order (stable: enable order breaks ties).
  im.cameras.clear();
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) im.cameras.push_back(c);
  // Stable insertion sort: few cameras, and std::stable_sort allocates a buffer.
  for (size_t i = 1; i < im.cameras.size(); ++i) {
    Camera* c = im.cameras[i];
    size_t j = i;
    for (; j > 0 && c->depth < im.cameras[j - 1]->depth; --j) im.cameras[j] = im.cameras[j - 1];
    im.cameras[j] = c;
  }

  // Lights: the brightest directional one is the sun.
  LightState& L = im.light;
  L = {};
  const Environment& env = Environment::current(&world_);
  L.ambient = vec3(env.ambient.r, env.ambient.g, env.ambient.b);
  Light* sun = nullptr;
  im.points.clear();
  for (Light* l : lights_) {
    if (!l->isActiveAndEnabled()) continue;
    if (l->type == LightType::Directional) {
      if (!sun || l->intensity > sun->intensity) sun = l;
    } else {
      im.points.push_back(l);
    }
  }
  if (sun) {
    L.sunDir = -sun->entity().forward();
    L.sunColor = vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
  }

  if (im.gpu) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(noCameraColor.r, noCameraColor.g, noCameraColor.b, noCameraColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // Once the level's starts have run and its effects are parked; the real pass draws over it.
  constexpr int kWarmUpFrame = 20;
  if (++sceneFrames_ == kWarmUpFrame && im.gpu) warmUp();

  for (Camera* cam : im.cameras) {
    if (!cam->isActiveAndEnabled()) continue;  // switched off by an earlier camera's hook
    current_ = cam;
    ++stats_.cameras;
    preCull_->run(*cam);
    renderCamera(*cam);
    postRender_->run(*cam);
    current_ = nullptr;
  }

  if (im.gpu) {
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
  }
  g_rendering = prevActive;
}

void RenderSystem::warmUp() {
  Impl& im = *impl_;
  im.everyRenderer.clear();
  world_.forEachEntity([&im](Entity& e) {
    for (auto& c : e.components())
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !c->entity().isBeingDestroyed()) im.everyRenderer.push_back(r);
  });
  warming_ = true;
  // The hooks run too, so what they queue (effects, bars, the ocean) is compiled as well; what
  // they queue here is dropped afterwards, as the real pass queues its own.
  const size_t queuedBefore = im.queued.size();
  for (Camera* cam : im.cameras) {
    if (!cam->isActiveAndEnabled()) continue;
    current_ = cam;
    im.warmKeys.clear();
    preCull_->run(*cam);
    renderCamera(*cam);
    current_ = nullptr;
  }
  warming_ = false;
  im.queued.erase(im.queued.begin() + std::ptrdiff_t(std::min(queuedBefore, im.queued.size())), im.queued.end());
  for (MeshRenderer* r : im.everyRenderer) r->skipForThisCamera = false;  // set by a hook for a warm pass
  im.everyRenderer.clear();
}

void RenderSystem::renderCamera(Camera& cam) {
  Impl& im = *impl_;
  CameraState& C = im.cam;
  C.view = cam.worldToCameraMatrix();
  C.proj = cam.projectionMatrix();
  C.viewProj = C.proj * C.view;
  C.invViewProj = glm::inverse(C.viewProj);
  C.position = cam.entity().position();
  C.clip = vec4(cam.nearClipPlane, cam.farClipPlane, 1.0f / std::max(cam.farClipPlane, 1e-3f), cam.orthographic ? 1.0f : 0.0f);
  const vec4 rect = cam.pixelRect();
  const int pw = std::max(0, int(std::lround(rect.z))), ph = std::max(0, int(std::lround(rect.w)));

  cullAndSort(cam);
  collectEffects(cam);

  if (!im.gpu) {
    // Headless: effects still run, on textures that hold no pixels.
    if (!im.effects.empty() && pw > 0 && ph > 0) {
      im.finalTarget = cam.targetTexture.get();
      runEffects(im.temporary(pw, ph, DepthBuffer::DepthTexture), false);
      im.finalTarget = nullptr;
    }
    return;
  }
  if (pw <= 0 || ph <= 0) return;

  RenderTexture* target = cam.targetTexture.get();
  im.finalTarget = target;
  im.finalViewport = rect;
  const QualityLevel& q = Quality::level();
  const float scale = target ? 1.0f : std::clamp(q.resolutionScale, 0.1f, 2.0f);
  const int sceneW = std::max(1, int(std::lround(pw * scale))), sceneH = std::max(1, int(std::lround(ph * scale)));

  if (cam.depthTextureMode & kDepthNormals) drawDepthNormals(cam, sceneW, sceneH);
  const std::shared_ptr<RenderTexture> scene = bindSceneTarget(cam, rect, sceneW, sceneH);
  drawScene(cam, scene != nullptr);
  finishCamera(cam, scene, pw, ph);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  im.finalTarget = nullptr;
}

void RenderSystem::addWarmUpDraws(MeshRenderer& r) {
  // Everything, wherever it is and whether it shows, once per mesh and shader state (shader,
  // blend, faces, depth, vertex layout, main texture): that is what the driver compiles for. Shrunk
  // to a speck (its winding kept), so the pass compiles without covering the screen. Every mesh
  // is uploaded here too, drawn or not.
  Impl& im = *impl_;
  r.prepare();
  auto mesh = r.mesh();
  if (!mesh) return;
  mesh->bind();
  const mat4 model = glm::scale(r.entity().localToWorld(), vec3(1e-4f));
  const Bounds wb = mesh->bounds().transformed(model);
  const int subs = mesh->subMeshCount();
  const auto& mats = r.sharedMaterials();
  for (size_t i = 0; i < mats.size(); ++i) {
    Material* m = mats[i].get();
    if (!m) continue;
    const Texture* tex = m->getTexture(Material::kMainTex).get();
    const uint64_t layout = (mesh->normals().empty() ? 0 : 1) | (mesh->uvs().empty() ? 0 : 2) |
                            (mesh->colors().empty() ? 0 : 4) | (tex ? 8 : 0) |
                            (tex ? uint64_t(tex->filterMode) << 4 | uint64_t(tex->wrapMode) << 8 |
                                       uint64_t(tex->hasMipmaps()) << 12
                                 : 0) |
                            uint64_t(m->blend) << 16 | uint64_t(m->cull) << 20 | uint64_t(m->depthWrite) << 24 |
                            uint64_t(m->depthTest) << 25;
    const WarmKey key{m->shader().get(), mesh.get(), layout};
    if (std::find(im.warmKeys.begin(), im.warmKeys.end(), key) != im.warmKeys.end()) continue;
    im.warmKeys.push_back(key);
    im.draws.push_back({mesh.get(), m, std::min(int(i), subs - 1), model, wb, m->renderQueue + r.sortingOrder,
                        m->isTransparent(), glm::length(wb.center - im.cam.position)});
  }
}

void RenderSystem::cullAndSort(Camera& cam) {
  Impl& im = *impl_;
  const CameraState& C = im.cam;
  // Culling runs headless too, so isVisible() means the same everywhere; the draw list needs a GPU.
  const Frustum fr = Frustum::fromMatrix(C.viewProj);
  im.draws.clear();
  lastFrustum_ = fr;
  hasLastFrustum_ = true;
  // Headless there is no draw list: visibility is worked out when someone asks (isVisible).
  for (MeshRenderer* r : warming_ ? im.everyRenderer : renderers_) {
    if (!im.gpu) break;
    if (warming_) {
      addWarmUpDraws(*r);
      continue;
    }
    if (!r->isActiveAndEnabled()) continue;
    r->prepareForDraw();
    auto mesh = r->mesh();
    const bool skip = r->skipForThisCamera;
    r->skipForThisCamera = false;
    if (!r->visible || skip || !mesh) {
      r->wasVisible_ = false;
      continue;
    }
    const mat4 model = r->entity().renderLocalToWorld();  // between physics steps, not the true pose
    const Bounds wb = mesh->bounds().transformed(model);
    if (r->frustumCulling && !fr.intersects(wb)) {
      r->wasVisible_ = false;
      ++stats_.culled;
      continue;
    }
    r->wasVisible_ = true;
    const auto& mats = r->sharedMaterials();
    const int subs = mesh->subMeshCount();
    for (size_t i = 0; i < mats.size(); ++i) {
      Material* m = mats[i].get();
      if (!m) continue;
      // Extra materials draw the last sub-mesh again (a second pass over it).
      const int sub = std::min(int(i), subs - 1);
      const float dist = glm::length(wb.center - C.position);
      im.draws.push_back({mesh.get(), m, sub, model, wb, m->renderQueue + r->sortingOrder, m->isTransparent(), dist});
    }
  }
  for (Queued& q : im.queued) {
    if (!im.gpu) break;
    if (q.camera && q.camera != &cam) continue;
    const Bounds wb = q.mesh->bounds().transformed(q.model);
    im.draws.push_back({q.mesh.get(), q.material.get(), q.subMesh, q.model, wb, q.material->renderQueue,
                        q.material->isTransparent(), glm::length(wb.center - C.position)});
  }
  if (im.gpu) std::sort(im.draws.begin(), im.draws.end(), [](const Draw& a, const Draw& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.transparent != b.transparent) return !a.transparent;
    return a.transparent ? a.distance > b.distance : a.distance < b.distance;
  });
}

void RenderSystem::collectEffects(Camera& cam) {
  // Image effects on the camera's entity, in component order.
  Impl& im = *impl_;
  im.effects.clear();
  const int detail = Quality::level().effectsDetail;
  for (auto& c : cam.entity().components())
    if (auto* fx = dynamic_cast<ImageEffect*>(c.get()); fx && fx->isActiveAndEnabled() && fx->minQuality <= detail)
      im.effects.push_back(fx);
}

void RenderSystem::runEffects(std::shared_ptr<RenderTexture> src, bool copyAtEnd) {
  // Each effect reads the last one's output, in a pooled texture of the source's size; the last
  // writes to the camera's final target (upscaling on the way when the scene is smaller), unless
  // copyAtEnd asks for a plain copy there.
  Impl& im = *impl_;
  const int w = src->width(), h = src->height();
  for (size_t i = 0; i < im.effects.size(); ++i) {
    const bool last = i + 1 == im.effects.size() && !copyAtEnd;
    std::shared_ptr<RenderTexture> dst = last ? nullptr : im.temporary(w, h, DepthBuffer::None);
    im.effects[i]->onRenderImage(*src, dst.get());
    if (dst) src = dst;
  }
  if (copyAtEnd) blit(src.get(), nullptr, nullptr);
}

void RenderSystem::drawDepthNormals(Camera& cam, int sceneW, int sceneH) {
  // View normals and linear depth of the opaque scene. Shaders read it by screen position
  // (0..1), so it may be smaller than the scene: it only tints and lights the water's edges,
  // where half the resolution does not show.
  Impl& im = *impl_;
  CameraState& C = im.cam;
  const float dnScale = std::clamp(Quality::level().depthNormalsScale, 0.0f, 1.0f);
  if (dnScale <= 0.0f) {
    // Off at this quality: shaders see "nothing there" (the far plane) everywhere.
    ShaderGlobals::setTexture(kDepthNormalsTex, im.noDepthNormals());
    return;
  }
  const int dw = std::max(1, int(std::lround(sceneW * dnScale))), dh = std::max(1, int(std::lround(sceneH * dnScale)));
  if (!cam.depthNormals_) {
    cam.depthNormals_ = std::make_shared<RenderTexture>(dw, dh, DepthBuffer::Depth24);
    // The depth is packed in two bytes: blending neighbours would mix the high byte of one with
    // the low byte of another, so it is read texel by texel.
    cam.depthNormals_->filterMode = FilterMode::Point;
  }
  cam.depthNormals_->resize(dw, dh);
  if (!cam.depthNormals_->bindAsTarget()) return;
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.5f, 0.5f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  C.screenSize = vec4(float(dw), float(dh), 1.0f / float(dw), 1.0f / float(dh));
  for (Draw& d : im.draws) {
    if (d.transparent || d.queue >= kSkyQueue) continue;
    Material& dn = *im.depthNormals;
    dn.cull = d.material->cull;
    drawOne(d, dn, C, im.light, im.points, world_, stats_);
  }
  ShaderGlobals::setTexture(kDepthNormalsTex, cam.depthNormals_);
}

std::shared_ptr<RenderTexture> RenderSystem::bindSceneTarget(Camera& cam, const vec4& rect, int sceneW, int sceneH) {
  // The scene goes through an offscreen target (returned) when effects follow, when the quality
  // asks for a scaled resolution or multisampling, or when the camera wants its depth as a
  // texture; else it draws straight into the camera's target or the screen (null).
  Impl& im = *impl_;
  const QualityLevel& q = Quality::level();
  RenderTexture* target = cam.targetTexture.get();
  const int pw = std::max(0, int(std::lround(rect.z))), ph = std::max(0, int(std::lround(rect.w)));
  const bool wantDepthTex = (cam.depthTextureMode & kDepthTexture) != 0;
  const float scale = target ? 1.0f : std::clamp(q.resolutionScale, 0.1f, 2.0f);
  const bool offscreen = !im.effects.empty() || wantDepthTex || scale != 1.0f || (!target && q.msaa > 0);
  std::shared_ptr<RenderTexture> scene;
  if (offscreen) {
    const bool needDepth = !im.effects.empty() || wantDepthTex;
    if (needDepth || q.msaa <= 0) {
      scene = im.temporary(sceneW, sceneH, DepthBuffer::DepthTexture);
    } else {
      auto& ms = im.msaaTarget;
      if (!ms || ms->width() != sceneW || ms->height() != sceneH || ms->msaaSamples() != q.msaa)
        ms = std::make_shared<RenderTexture>(sceneW, sceneH, DepthBuffer::Depth24, q.msaa);
      scene = ms;
    }
    scene->bindAsTarget();
    glDisable(GL_SCISSOR_TEST);
  } else {
    if (target) target->bindAsTarget();
    else glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(int(rect.x), int(rect.y), pw, ph);
    glScissor(int(rect.x), int(rect.y), pw, ph);
    glEnable(GL_SCISSOR_TEST);
  }
  // The size of what is drawn into: gl_FragCoord over it is the position on screen (0..1).
  const float tw = float(offscreen ? sceneW : pw), th = float(offscreen ? sceneH : ph);
  im.cam.screenSize = vec4(tw, th, 1.0f / tw, 1.0f / th);
  return scene;
}

void RenderSystem::drawScene(Camera& cam, bool offscreen) {
  Impl& im = *impl_;
  CameraState& C = im.cam;
  glDepthMask(GL_TRUE);
  GLbitfield clear = 0;
  switch (cam.clearFlags) {
    case ClearFlags::Skybox:
    case ClearFlags::SolidColor: {
      const Color bg = cam.clearFlags == ClearFlags::Skybox ? env().skyHorizon : cam.backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, bg.a);
      clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
      break;
    }
    case ClearFlags::Depth: clear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT; break;
    case ClearFlags::Nothing: break;
  }
  // An offscreen scene starts empty unless the camera keeps what is there: then it starts from
  // what the final target already shows.
  if (offscreen && (cam.clearFlags == ClearFlags::Depth || cam.clearFlags == ClearFlags::Nothing)) {
    glClearColor(0, 0, 0, 0);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (clear) glClear(clear);
  glDisable(GL_SCISSOR_TEST);

  bool skyDone = cam.clearFlags != ClearFlags::Skybox;
  auto drawSky = [&] {
    skyDone = true;
    Draw d{im.fullscreen.get(), im.sky.get(), 0, mat4(1), im.fullscreen->bounds(), kSkyQueue, false, 0};
    drawOne(d, *im.sky, C, im.light, im.points, world_, stats_);
  };
  for (Draw& d : im.draws) {
    if (!skyDone && (d.queue >= kSkyQueue || d.transparent)) drawSky();
    drawOne(d, *d.material, C, im.light, im.points, world_, stats_);
  }
  if (!skyDone) drawSky();
}

void RenderSystem::finishCamera(Camera& cam, const std::shared_ptr<RenderTexture>& scene, int pw, int ph) {
  Impl& im = *impl_;
  if (!scene) {
    if (RenderTexture* target = cam.targetTexture.get()) target->resolve();
    return;
  }
  scene->resolve();
  const bool wantDepthTex = (cam.depthTextureMode & kDepthTexture) != 0;
  if (wantDepthTex || !im.effects.empty()) {
    im.depthView->rt = scene.get();
    ShaderGlobals::setTexture(kDepthTex, im.depthView);
  }
  if (im.effects.empty()) {
    blit(scene.get(), nullptr, nullptr);
    return;
  }
  // At a reduced resolution the effects run at the scene's size too; the last one draws
  // straight into the final target, which upscales it without a further copy.
  (void)pw;
  (void)ph;
  runEffects(scene, false);
}

int RenderSystem::opaqueRegionsBelow(float y, std::span<vec4> out) const {
  if (out.empty()) return 0;
  const Impl& im = *impl_;
  const mat4& vp = im.cam.viewProj;
  // Rectangles as (min, max) in 0..1 while they are gathered.
  struct Box {
    vec2 lo, hi;
    float area() const { return (hi.x - lo.x) * (hi.y - lo.y); }
  };
  constexpr int kMax = 16;
  Box boxes[kMax];
  const int cap = std::min(int(out.size()), kMax);
  int n = 0;
  for (const Draw& d : im.draws) {
    if (d.transparent || d.queue >= kSkyQueue || d.bounds.min().y >= y) continue;
    const vec3 mn = d.bounds.min(), mx = glm::min(d.bounds.max(), vec3(d.bounds.max().x, y, d.bounds.max().z));
    Box b{vec2(1e30f), vec2(-1e30f)};
    bool behind = false;
    for (int c = 0; c < 8 && !behind; ++c) {
      const vec4 p = vp * vec4(c & 1 ? mx.x : mn.x, c & 2 ? mx.y : mn.y, c & 4 ? mx.z : mn.z, 1.0f);
      if (p.w <= 1e-4f) behind = true;
      const vec2 ndc = vec2(p) / p.w;
      b.lo = glm::min(b.lo, ndc);
      b.hi = glm::max(b.hi, ndc);
    }
    if (behind) {
      out[0] = vec4(0, 0, 1, 1);
      return 1;
    }
    b.lo = glm::clamp(b.lo * 0.5f + 0.5f, vec2(0), vec2(1));
    b.hi = glm::clamp(b.hi * 0.5f + 0.5f, vec2(0), vec2(1));
    if (b.hi.x <= b.lo.x || b.hi.y <= b.lo.y) continue;  // off the image
    // Into the rectangle it grows least (one it overlaps costs nothing extra), or a new one.
    int best = -1;
    float bestGrowth = 1e30f;
    for (int i = 0; i < n; ++i) {
      const Box u{glm::min(boxes[i].lo, b.lo), glm::max(boxes[i].hi, b.hi)};
      const float growth = u.area() - boxes[i].area() - b.area();
      if (growth < bestGrowth) bestGrowth = growth, best = i;
    }
    if (best >= 0 && (bestGrowth <= 0.0f || n == cap)) {
      boxes[best] = {glm::min(boxes[best].lo, b.lo), glm::max(boxes[best].hi, b.hi)};
    } else {
      boxes[n++] = b;
    }
  }
  for (int i = 0; i < n; ++i) out[size_t(i)] = vec4(boxes[i].lo, boxes[i].hi - boxes[i].lo);
  return n;
}

const Environment& RenderSystem::env() const { return Environment::current(&world_); }

// ---------------------------------------------------------------- blit

void RenderSystem::blit(RenderTexture* src, RenderTexture* dst, Material* material, const vec4* region) {
  RenderSystem* rs = active();
  if (!rs || rs->headless() || !gpu::available()) return;
  Impl& im = *rs->impl_;
  im.ensureResources();
  Material& m = material ? *material : *im.copy;
  // Bind the destination: a texture, or the current camera's final target and its rect.
  vec4 vp(0);
  if (dst) {
    if (!dst->bindAsTarget()) return;
    vp = vec4(0, 0, float(dst->width()), float(dst->height()));
  } else if (rs->current_) {
    if (im.finalTarget) im.finalTarget->bindAsTarget();
    else glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const vec4 r = im.finalViewport;
    glViewport(int(r.x), int(r.y), int(std::lround(r.z)), int(std::lround(r.w)));
    vp = vec4(float(int(r.x)), float(int(r.y)), float(std::lround(r.z)), float(std::lround(r.w)));
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    vp = vec4(0, 0, float(Screen::width()), float(Screen::height()));
  }
  if (!m.apply()) return;
  if (region) {
    // Whole pixels around the region, one more on each side for the filtering of an upscale.
    const int x0 = int(std::floor(vp.x + region->x * vp.z)) - 1, y0 = int(std::floor(vp.y + region->y * vp.w)) - 1;
    const int x1 = int(std::ceil(vp.x + (region->x + region->z) * vp.z)) + 1;
    const int y1 = int(std::ceil(vp.y + (region->y + region->w) * vp.w)) + 1;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  Shader& s = *m.shader();
  setFrameUniforms(s, im.cam, im.light, rs->world_);
  s.setMatrix(kModel, mat4(1));
  if (src) {
    const int unit = std::min(m.textureUnitsUsed(), 15);
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    src->resolve();
    src->nativeHandle();
    for (const std::string* n : {&kMainTexName, &kMainTexAlias})
      if (s.isSampler(*n)) glUniform1i(s.uniformLocation(*n), unit);
    glActiveTexture(GL_TEXTURE0);
    s.setVector(kTexelSize, vec4(1.0f / float(src->width()), 1.0f / float(src->height()), float(src->width()), float(src->height())));
  }
  // A full-screen pass never depth-tests or culls.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (im.fullscreen->bind()) {
    im.fullscreen->drawSubMesh(0);
    ++rs->stats_.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  // The source may be bound on a unit: unbind so it can be a target next.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------- screenshots

Image RenderSystem::readScreen() const {
  // An empty image tells the caller that nothing could be read.
  Image img;
  if (headless() || !gpu::available()) return img;
  img.width = Screen::width();
  img.height = Screen::height();
  img.rgba.resize(size_t(img.width) * img.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Rows are packed without padding, to match the buffer of exactly width * height * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // The window shows no transparency.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// Saves the window's current contents as a PNG. A headless run and a failed read get separate
// messages, and the error pointer may be null.
bool RenderSystem::screenshot(const std::string& path, std::string* error) const {
  if (headless()) {
    if (error) *error = "no screenshot in a headless run (nothing is drawn)";
    return false;
  }
  const Image img = readScreen();
  if (img.empty()) {
    if (error) *error = "the screen could not be read";
    return false;
  }
  return img.savePng(path, error);
}

}  // namespace iw
