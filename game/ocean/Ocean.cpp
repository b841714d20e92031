/*
 * Moves the sea and fits its grid to each camera. Each frame update() derives the wave values from
 * the settings and sends them to the shader, and GetHeightAt() computes the surface from the same
 * values for callers on the CPU. Before a camera renders, PreRender() finds where its view meets
 * the layer the waves occupy and sends the corners for the grid mesh. UpdateParams() has to run
 * before the sending, the camera hook and the height query, since they all read what it derives.
 */
#include "game/ocean/Ocean.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Primitives.h"
#include "platform/render/Quality.h"
#include "platform/render/Shader.h"
#include "game/ocean/OceanTypes.h"

namespace iw {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// Property names live in statics so the per-frame and per-camera paths never build a string.
const std::string kOceanShader = "ocean", kOceanCoarseShader = "ocean_coarse", kNoShader;
const std::string kNormalMap0 = "qv_NormalMap0";
const std::string kNormalMap1 = "qv_NormalMap1";
const std::string kFoamMap = "qv_FoamMap";
const std::string kOceanPosition = "qv_OceanPosition";
const std::string kWaveScales = "qv_WaveScales";
const std::string kWaveLengths = "qv_WaveLengths";
const std::string kWaveExponents = "qv_WaveExponents";
const std::string kWaveOffsets = "qv_WaveOffsets";
const std::string kWaveDirection01 = "qv_WaveDirection01";
const std::string kWaveDirection23 = "qv_WaveDirection23";
const std::string kWaveConstants = "qv_WaveConstants";
const std::string kWaveDerivativeConstants = "qv_WaveDerivativeConstants";
const std::string kLightDir = "qv_LightDir";
const std::string kDeepWaterColorUnlit = "qv_DeepWaterColorUnlit";
const std::string kIntensityZenith = "qv_DeepWaterIntensityZenith";
const std::string kIntensityHorizon = "qv_DeepWaterIntensityHorizon";
const std::string kIntensityDark = "qv_DeepWaterIntensityDark";
const std::string kDeepWaterColor = "qv_DeepWaterColor";
const std::string kProj = "qv_Proj";
const std::string kInvView = "qv_InvView";
const std::string kViewCorner[4] = {"qv_ViewCorner0", "qv_ViewCorner1", "qv_ViewCorner2", "qv_ViewCorner3"};

// Linear mix with t held to 0..1: blend(0.2, 1, 0.5) is 0.6, and a t of 1.5 gives b.
float blend(float a, float b, float t) {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + (b - a) * t;
}

// The map's angle is relative to the wind. Wind 30 and angle 60 make 90 degrees, so speed 2 over
// 0.5 s moves the map by about (0, 1).
vec2 scrollStep(float windAngle, float angle, float speed, float dt) {
  const float phi = (windAngle + angle) * kDegToRad;
  return (vec2(std::cos(phi), std::sin(phi)) * speed) * dt;
}
}  // namespace

// ---------------------------------------------------------------- settings with side effects

// A grid too large to build is refused before it is stored: the setting keeps describing the
// mesh that stays, and a later change of the other axis starts from it.
bool Ocean::gridFits(int32_t resX, int32_t resY) const {
  // Multiplied in 64 bits, because two large 32-bit resolutions, such as 70000 by 70000, would
  // overflow before the comparison.
  if (int64_t(resX) * int64_t(resY) <= ocean::kMaxGridVertices) return true;
  log::error("Ocean on '{}': a {} x {} grid is too large (at most {} vertices); the setting and the mesh stay at {} x {}",
             entity().name, resX, resY, ocean::kMaxGridVertices, meshResolutionX, meshResolutionY);
  return false;
}

void Ocean::ScreenSpaceMeshResolutionX(int32_t v) {
  // Raised to 1 before the comparison, so setting 0 on a grid that is already at 1 changes nothing
  // and rebuilds nothing.
  v = v < 1 ? 1 : v;
  if (v == meshResolutionX || !gridFits(v, meshResolutionY)) return;
  meshResolutionX = v;
  CreateQuadMesh();
}

void Ocean::ScreenSpaceMeshResolutionY(int32_t v) {
  v = v < 1 ? 1 : v;
  if (v == meshResolutionY || !gridFits(meshResolutionX, v)) return;
  meshResolutionY = v;
  CreateQuadMesh();
}

void Ocean::ScreenSpaceMeshBoundsSize(float v) {
  v = atLeast(v, 0);
  if (v == meshBoundsSize) return;
  meshBoundsSize = v;
  // The bounds are set only while the mesh is built, so a new size needs a rebuild even though the
  // vertices stay the same.
  CreateQuadMesh();
}

// ---------------------------------------------------------------- per frame

void Ocean::UpdateParams() {
  const float dt = world().time().deltaTime;
  // The still-water height is the entity's own y, so moving the entity raises or lowers the sea at
  // the next update.
  position = entity().position().y;
  // The height of the layer the waves can fill above position, since each wave adds at most its
  // scale.
  scaleSum = ((waveScales.x + waveScales.y) + waveScales.z) + waveScales.w;
  // Wave angles are relative to the wind, so turning windAngle turns all four waves together.
  const vec4 theta = vec4((windAngle + waveAngles.x) * kDegToRad, (windAngle + waveAngles.y) * kDegToRad,
                          (windAngle + waveAngles.z) * kDegToRad, (windAngle + waveAngles.w) * kDegToRad);
  // Each vector packs two unit directions: xy for the first wave of the pair, zw for the second.
  waveDirection01 = vec4(std::cos(theta.x), std::sin(theta.x), std::cos(theta.y), std::sin(theta.y));
  waveDirection23 = vec4(std::cos(theta.z), std::sin(theta.z), std::cos(theta.w), std::sin(theta.w));
  // Offsets add up as distances travelled. A new speed therefore changes the pace from here on and
  // does not make the waves jump.
  waveOffsets = waveOffsets + VectorHelpers::Mul(waveSpeeds, vec4(dt));
  // Radians per unit of distance, so one full sine spans one wave length: a length of 10 gives
  // about 0.628.
  waveConstants = VectorHelpers::Div(vec4(kTwoPi), waveLengths);
  // The constant part of the slope of scale * (0.5 * sin + 0.5) ^ exponent, worked out once here.
  // Scale 2, wave constant 0.5 and exponent 3 give 0.5 * 2 * 0.5 * 3 = 1.5. It has to follow the
  // line that sets waveConstants.
  waveDerivativeConstants =
      VectorHelpers::Mul(vec4(0.5f), VectorHelpers::Mul(VectorHelpers::Mul(waveScales, waveConstants), waveExponents));
  normalMapOffset0 = normalMapOffset0 + scrollStep(windAngle, normalMapAngle0, normalMapSpeed0, dt);
  normalMapOffset1 = normalMapOffset1 + scrollStep(windAngle, normalMapAngle1, normalMapSpeed1, dt);
  foamMapOffset = foamMapOffset + scrollStep(windAngle, foamMapAngle, foamMapSpeed, dt);
}

void Ocean::SendParamsToShader() {
  Material* m = mat.get();
  // The first normal map marks a water material. With any other, the globals keep the values they
  // had.
  if (!m || !m->hasProperty(kNormalMap0)) return;
  // Sent as globals and not to the material alone, because the caustics effect reads the position
  // and the wave scales as well.
  ShaderGlobals::setFloat(kOceanPosition, position);
  ShaderGlobals::setVector(kWaveScales, waveScales);
  ShaderGlobals::setVector(kWaveLengths, waveLengths);
  ShaderGlobals::setVector(kWaveExponents, waveExponents);
  ShaderGlobals::setVector(kWaveOffsets, waveOffsets);
  ShaderGlobals::setVector(kWaveDirection01, waveDirection01);
  ShaderGlobals::setVector(kWaveDirection23, waveDirection23);
  ShaderGlobals::setVector(kWaveConstants, waveConstants);
  ShaderGlobals::setVector(kWaveDerivativeConstants, waveDerivativeConstants);

  const vec2 s0 = m->getTextureScale(kNormalMap0);
  const vec2 s1 = m->getTextureScale(kNormalMap1);
  const vec2 sf = m->getTextureScale(kFoamMap);
  // The scroll is kept apart from the tiling and scaled here: an offset of 10 at texture scale
  // 0.05 becomes 0.5 of a repeat.
  m->setTextureOffset(kNormalMap0, VectorHelpers::Mul(normalMapOffset0, s0));
  m->setTextureOffset(kNormalMap1, VectorHelpers::Mul(normalMapOffset1, s1));
  m->setTextureOffset(kFoamMap, VectorHelpers::Mul(foamMapOffset, sf));

  // Points towards the sun, against the light's forward; without a sun it is straight overhead.
  const vec3 L = sun ? -sun->entity().forward() : vec3(0, 1, 0);
  ShaderGlobals::setVector(kLightDir, vec4(L.x, L.y, L.z, 0.0f));

  const vec4 unlit = m->getColor(kDeepWaterColorUnlit).toVec4();
  const float zenith = m->getFloat(kIntensityZenith);
  const float horizon = m->getFloat(kIntensityHorizon);
  const float dark = m->getFloat(kIntensityDark);
  const float y = L.y;
  // L.y is 1 with the sun overhead, 0 at the horizon and -1 straight below, so the brightness runs
  // through three values. With horizon 0.4 and zenith 1, a sun at y = 0.5 gives 0.7.
  const float intensity = y >= 0.0f ? blend(horizon, zenith, y) : blend(horizon, dark, -y);
  ShaderGlobals::setVector(kDeepWaterColor, unlit * intensity);
}

// ---------------------------------------------------------------- projected grid

void Ocean::CreateQuadMesh() {
  // The renderer is found in start(). A setting changed before that is stored, and start() builds
  // from it if the renderer has no mesh yet.
  if (!meshFilter) {
    log::warn("Ocean on '{}': no mesh renderer to hold the grid mesh", entity().name);
    return;
  }
  std::vector<vec3> positions;
  std::vector<uint32_t> indices;
  // The lower graphics levels thin the grid out (the settings keep their stored values).
  const float gridScale = std::min(1.0f, Quality::level().oceanGridScale);
  // A resolution of 1 or 2 stays as it is (1 has no cells at any level).
  auto thinned = [gridScale](int32_t r) {
    // At scale 0.5 a resolution of 100 becomes 50. At 0.25 a resolution of 3 would round to 1 and
    // lose its only cells, so it is held at 2.
    return gridScale >= 1.0f ? r : std::max(std::min(r, 2), int32_t(std::lround(float(r) * gridScale)));
  };
  // Stored before the build is tried, so a grid that is refused is not tried again by update() on
  // every frame.
  builtGridScale_ = gridScale;
  if (!ocean::buildGridArrays(thinned(meshResolutionX), thinned(meshResolutionY), positions, indices)) {
    log::error("Ocean on '{}': a {} x {} grid is too large (at most {} vertices); the previous mesh stays",
               entity().name, meshResolutionX, meshResolutionY, ocean::kMaxGridVertices);
    return;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Ocean Mesh";
  mesh->setPositions(std::move(positions));
  mesh->setIndices(std::move(indices));
  const float half = meshBoundsSize * 0.5f;
  // Set from the setting and not measured from the vertices: those are placed per camera through
  // the corners PreRender() sends, so their own positions do not tell where the water will be.
  mesh->setBounds(Bounds{vec3(0), vec3(half)});
  meshFilter->setMesh(std::move(mesh));
  // A count above 0 tells update() that the ocean made this mesh and may rebuild it.
  ++meshBuilds_;
}

void Ocean::IntersectFrustumEdgeWaterPlane(vec3 start, vec3 end, ocean::PointList& points) const {
  ocean::intersectEdgeWithSlab(start, end, position, scaleSum, points);
}

void Ocean::IntersectFrustumWaterPlane(const Camera& camera, ocean::PointList& points) const {
  // Gathers the camera's values afresh at each call, so a far plane changed by PreRender() is
  // already part of the frustum.
  ocean::CameraFrame frame;
  frame.position = camera.entity().position();
  frame.rotation = camera.entity().rotation();
  frame.projection = camera.projectionMatrix();
  frame.nearClip = camera.nearClipPlane;
  frame.farClip = camera.farClipPlane;
  ocean::intersectFrustumWithSlab(ocean::frustumCorners(frame), position, scaleSum, points);
}

ocean::PointList Ocean::ProjectPointsToNdc(const mat4& viewProj, const ocean::PointList& points) {
  return ocean::projectPointsToNdc(viewProj, points);
}

mat4 Ocean::MapNdcBoundingBoxToFullscreen(const ocean::PointList& ndcPoints) {
  return ocean::mapNdcBoundingBoxToFullscreen(ndcPoints);
}

void Ocean::PreRender(Camera& camera) {
  // One slot serves all cameras, so each camera's PostRender() has to come before the next
  // camera's PreRender().
  farPlaneDuringRendering = camera.farClipPlane;
  const bool isSceneView = sceneViewCamera.get() == &camera;
  // Has to happen before the intersection below, which uses the far plane. PostRender() puts the
  // old value back.
  if (sceneCameraFixFarPlane && isSceneView) camera.farClipPlane = sceneCameraFarPlane;
  // The main camera's slab points, shown in whichever camera renders (the debug view).
  if (DebugMode) {
    if (Camera* mainCam = Camera::main()) {
      ocean::PointList mainPoints;
      IntersectFrustumWaterPlane(*mainCam, mainPoints);
      drawDebugPoints(camera, mainPoints);
    }
  }
  // Comes after the debug points, so that another camera can still show where the main camera's
  // view meets the water.
  if (mainCameraOnly && Camera::main() != &camera) {
    lastSkip_ = ocean::GridSkip::NotMainCamera;
    return;
  }
  ocean::PointList points;
  IntersectFrustumWaterPlane(camera, points);
  ocean::GridCorners g;
  std::array<ocean::CornerRay, 4> rays;
  // Works from position and scaleSum as the last UpdateParams() left them.
  lastSkip_ = ocean::computeGridCorners(points, camera.entity().position(), camera.entity().forward(),
                                        camera.projectionMatrix(), position, scaleSum, g, &rays);
  // A camera whose frustum misses the wave slab would draw the grid only to clip all of it
  // (the minimap's, which looks down from above the waves): it skips the draw instead.
  if (lastSkip_ == ocean::GridSkip::NoPoints && meshRenderer) meshRenderer->skipForThisCamera = true;
  if (lastSkip_ != ocean::GridSkip::None) return;
  ShaderGlobals::setMatrix(kProj, g.proj);
  ShaderGlobals::setMatrix(kInvView, g.invView);
  if (DebugMode) drawDebugRays(camera, rays);
  // The corners are globals shared by all cameras, so they are sent again for each one that draws
  // the grid.
  for (int i = 0; i < 4; ++i) ShaderGlobals::setVector(kViewCorner[i], g.corners[size_t(i)]);
}

void Ocean::PostRender(Camera& camera) {
  // Only the scene view camera can have been changed. If its fix is off, this writes back the
  // value it already has.
  if (sceneViewCamera.get() == &camera) camera.farClipPlane = farPlaneDuringRendering;
}

// ---------------------------------------------------------------- height query

float Ocean::GetHeightAt(vec3 point) const {
  // Sums the four waves at the point's x and z; its y plays no part. With scales that are not
  // negative, the result lies between position and position + scaleSum.
  const vec2 p = VectorHelpers::GetXZ(point);
  const vec2 d0 = VectorHelpers::GetXY(waveDirection01), d1 = VectorHelpers::GetZW(waveDirection01);
  const vec2 d2 = VectorHelpers::GetXY(waveDirection23), d3 = VectorHelpers::GetZW(waveDirection23);
  // How far the point lies along each wave's direction. Points on a line across that direction
  // share one phase, which makes the crests straight.
  const vec4 dp(d0.x * p.x + d0.y * p.y, d1.x * p.x + d1.y * p.y, d2.x * p.x + d2.y * p.y, d3.x * p.x + d3.y * p.y);
  const vec4 phi = VectorHelpers::Mul(dp + waveOffsets, waveConstants);
  // Moves the sine from -1..1 to 0..1, so the power below never has a negative base. For a wave of
  // scale 2 and exponent 1, a sine of 1 adds 2, a sine of 0 adds 1 and a sine of -1 adds nothing.
  const vec4 s = VectorHelpers::Sin(phi) * 0.5f + 0.5f;
  // Whole exponents (the usual sharpness values) by multiplication: the same value within a
  // few ulps, at a fraction of the cost of pow.
  auto power = [](float b, float e) {
    // The range is tested before the conversion to int, so a huge exponent is never converted.
    // Exponent 3 multiplies twice; 2.5 and 0 go to pow.
    if (e >= 1.0f && e <= 8.0f && e == float(int(e))) {
      float r = b;
      for (int k = int(e); k > 1; --k) r *= b;
      return r;
    }
    return std::pow(b, e);
  };
  const vec4 sp(power(s.x, waveExponents.x), power(s.y, waveExponents.y), power(s.z, waveExponents.z),
                power(s.w, waveExponents.w));
  const vec4 h = VectorHelpers::Mul(waveScales, sp);
  return VectorHelpers::Sum(h) + position;
}

// ---------------------------------------------------------------- hooks

void Ocean::awake() {
  // The grid needs somewhere to live: the ocean brings its renderer along.
  if (!getComponent<MeshRenderer>()) {
    auto* r = entity().addComponent<MeshRenderer>();
    // The new renderer names no material of its own: update() gives it the one held in mat.
    r->materialName.clear();
  }
}

void Ocean::onEnable() {
  registerHooks();
  WaterSurface::add(this);
}

void Ocean::onDisable() {
  // The hooks hold a pointer to this ocean, so they are let go while it is disabled; onEnable()
  // registers them again.
  preCullHook_.reset();
  postRenderHook_.reset();
  WaterSurface::remove(this);
}

void Ocean::registerHooks() {
  RenderSystem* rs = world().system<RenderSystem>();
  // Not an error: update() calls again until both hooks exist.
  if (!rs) return;
  // The check makes repeated calls harmless, since a hook that is already held is not added twice.
  if (!preCullHook_) preCullHook_ = rs->addPreCull([this](Camera& c) { PreRender(c); });
  if (!postRenderHook_) postRenderHook_ = rs->addPostRender([this](Camera& c) { PostRender(c); });
}

void Ocean::start() {
  // Calm sea, a comfort setting: every wave lower, so the boats and the camera ride a gentler sea.
  if (progress(*this).getInt(keys::CalmSea, 0) == 1) {
    // Changes the stored scales themselves, so the drawn waves, scaleSum and GetHeightAt() all
    // drop together. A scale set after start() is not reduced.
    waveScales *= kCalmSeaScale;
    log::info("ocean: calm sea, waves at {:.0f} %", kCalmSeaScale * 100);
  }
  meshRenderer = getComponent<MeshRenderer>();
  // Both references name the same component, which holds the mesh as well as drawing it.
  meshFilter = meshRenderer;
  // A mesh the renderer already has is kept.
  if (meshFilter && !meshFilter->mesh()) CreateQuadMesh();
}

void Ocean::update() {
  // A render system added after the ocean was enabled still gets the hooks.
  if (!preCullHook_ || !postRenderHook_) registerHooks();
  // Carries a material set at run time over to the renderer, and the comparison skips the call on
  // frames without a change.
  if (meshRenderer && meshRenderer->sharedMaterial() != mat.material) meshRenderer->setSharedMaterial(mat.material);
  // A new quality level rebuilds the grid the ocean made itself; a mesh it was given stays.
  if (meshBuilds_ > 0 && meshFilter && meshFilter->mesh() && std::min(1.0f, Quality::level().oceanGridScale) != builtGridScale_)
    CreateQuadMesh();
  // Runs once for each quality version and not on every frame. While there is no material the
  // version is not marked as done, so a material set later still gets its turn.
  if (Material* m = mat.get(); m && Quality::version() != filteredForQuality_) {
    // The maps blend two mip levels only where the quality asks for it; a software renderer
    // pays for every texel.
    filteredForQuality_ = Quality::version();
    const bool fine = Quality::level().shaderDetail > 0;
    const FilterMode f = Quality::level().trilinear ? FilterMode::Trilinear : FilterMode::Bilinear;
    for (const std::string* n : {&kNormalMap0, &kNormalMap1, &kFoamMap})
      if (const std::shared_ptr<Texture> t = m->getTexture(*n)) t->filterMode = f;
    // The water's own shader comes in a full and a coarse form; any other shader stays.
    const std::string& has = m->shader() ? m->shader()->name() : kNoShader;
    // With shaderDetail at 0, "ocean" is exchanged for "ocean_coarse", and a higher detail brings
    // "ocean" back.
    if (has == kOceanShader || has == kOceanCoarseShader) {
      const std::string& want = fine ? kOceanShader : kOceanCoarseShader;
      if (has != want) m->setShader(Shader::find(want));
    }
  }
  // Deriving comes before sending, otherwise the shader would draw the waves of the frame before.
  UpdateParams();
  SendParamsToShader();
}

// ---------------------------------------------------------------- debug drawing

namespace {
std::shared_ptr<Material> debugMaterial(Color c) {
  auto m = Material::create("unlit");
  if (m) m->setColor(c);
  return m;
}
}  // namespace

void Ocean::drawDebugRays(Camera& camera, const std::array<ocean::CornerRay, 4>& rays) {
  RenderSystem* rs = world().system<RenderSystem>();
  if (!rs) return;
  // Rays 0 to 3 are red, green, blue and black, which tells the grid's corners apart on screen.
  static const Color colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
  // Static, so the materials and the line mesh are made on first use and then shared by every
  // ocean.
  static std::shared_ptr<Material> mats[4];
  // A real line, one pixel wide: a ray starts at the camera's corners, where anything with a
  // width covers the edge of the view.
  static std::shared_ptr<Mesh> line;
  if (!line) {
    line = std::make_shared<Mesh>();
    line->name = "Ocean Debug Ray";
    line->setLines(true);
    line->setPositions({vec3(0), vec3(0, 0, 1)});
    line->setIndices({0, 1});
    line->recalculateBounds();
  }
  for (int i = 0; i < 4; ++i) {
    const auto& r = rays[size_t(i)];
    // Written as a negated test so that a NaN is skipped along with zero and negative values.
    if (!(r.t > 0.0f)) continue;
    if (!mats[i]) mats[i] = debugMaterial(colours[i]);
    // From a to the midpoint of a and the crossing.
    const vec3 mid = (r.a + r.hit) * 0.5f;
    const vec3 d = mid - r.a;
    const float len = glm::length(d);
    // A ray of no length has no direction, and d / len below would divide by zero.
    if (!(len > 0.0f)) continue;
    // Read from right to left: the unit line along z is stretched to len, turned towards d and
    // moved to the ray's start.
    const mat4 model = glm::translate(mat4(1), r.a) * glm::mat4_cast(lookRotation(d / len)) *
                       glm::scale(mat4(1), vec3(1, 1, len));
    rs->drawMesh(line, model, mats[i], 0, &camera);
  }
}

void Ocean::drawDebugPoints(Camera& camera, const ocean::PointList& points) {
  RenderSystem* rs = world().system<RenderSystem>();
  if (!rs) return;
  static std::shared_ptr<Material> red;
  static std::shared_ptr<Mesh> sphere;
  if (!red) red = debugMaterial(Color(1, 0, 0, 1));
  if (!sphere) sphere = makeSphere(1.0f, 12, 8);
  // A unit radius, but never more than about a hundredth of the distance to the viewer: the
  // main camera's own points lie on its near plane, where a unit sphere would hide the view.
  const vec3 eye = camera.entity().position();
  for (const vec3& p : points) {
    // A point 30 units away gets a radius of 0.3; from 100 units on it stays at 1. A point exactly
    // at the eye gets 0 and is skipped.
    const float r = std::min(1.0f, 0.01f * glm::length(p - eye));
    if (!(r > 0.0f)) continue;
    rs->drawMesh(sphere, glm::scale(glm::translate(mat4(1), p), vec3(r)), red, 0, &camera);
  }
}

// ---------------------------------------------------------------- OceanCamera

void OceanCamera::awake() {
  // Makes sure that start() finds a camera on this entity.
  if (!getComponent<Camera>()) entity().addComponent<Camera>();
}

void OceanCamera::start() { cam = getComponent<Camera>(); }

void OceanCamera::update() {
  // Checked every frame, so the mode is set again if something else changes it.
  if (cam && cam->depthTextureMode != kDepthNormals) cam->depthTextureMode = kDepthNormals;
}

void Ocean::describe() {
  auto o = TypeBuilder<Ocean>::component("Ocean");
  // These names bind the members directly, while the capitalised settings further down go through
  // the setters. Writing "meshResolutionX" therefore rebuilds nothing, but
  // "ScreenSpaceMeshResolutionX" checks the size and builds a new grid.
  o.field("mat", &Ocean::mat)
      .field("sun", &Ocean::sun)
      .field("windAngle", &Ocean::windAngle)
      .field("waveAngles", &Ocean::waveAngles)
      .field("waveSpeeds", &Ocean::waveSpeeds)
      .field("waveScales", &Ocean::waveScales)
      .field("waveLengths", &Ocean::waveLengths)
      .field("waveExponents", &Ocean::waveExponents)
      .field("normalMapAngle0", &Ocean::normalMapAngle0)
      .field("normalMapAngle1", &Ocean::normalMapAngle1)
      .field("normalMapSpeed0", &Ocean::normalMapSpeed0)
      .field("normalMapSpeed1", &Ocean::normalMapSpeed1)
      .field("foamMapAngle", &Ocean::foamMapAngle)
      .field("foamMapSpeed", &Ocean::foamMapSpeed)
      .field("meshResolutionX", &Ocean::meshResolutionX)
      .field("meshResolutionY", &Ocean::meshResolutionY)
      .field("meshBoundsSize", &Ocean::meshBoundsSize)
      .field("mainCameraOnly", &Ocean::mainCameraOnly)
      .field("sceneCameraFixFarPlane", &Ocean::sceneCameraFixFarPlane)
      .field("sceneCameraFarPlane", &Ocean::sceneCameraFarPlane)
      .computed("waveOffsets", [](Ocean& x) { return x.waveOffsets; })
      .computed("waveDirection01", [](Ocean& x) { return x.waveDirection01; })
      .computed("waveDirection23", [](Ocean& x) { return x.waveDirection23; })
      .computed("waveConstants", [](Ocean& x) { return x.waveConstants; })
      .computed("waveDerivativeConstants", [](Ocean& x) { return x.waveDerivativeConstants; })
      .computed("normalMapOffset0", [](Ocean& x) { return x.normalMapOffset0; })
      .computed("normalMapOffset1", [](Ocean& x) { return x.normalMapOffset1; })
      .computed("foamMapOffset", [](Ocean& x) { return x.foamMapOffset; })
      .computed("meshRenderer", [](Ocean& x) { return x.meshRenderer.get(); })
      .computed("meshFilter", [](Ocean& x) { return x.meshFilter.get(); })
      .computed("position", [](Ocean& x) { return x.position; })
      .computed("scaleSum", [](Ocean& x) { return x.scaleSum; })
      .computed("farPlaneDuringRendering", [](Ocean& x) { return x.farPlaneDuringRendering; })
      .staticField("DebugMode", &Ocean::DebugMode);

  setting(o, "OceanMaterial", &Ocean::OceanMaterial, &Ocean::OceanMaterial);
  setting(o, "SunLight", &Ocean::SunLight, &Ocean::SunLight);
  setting(o, "WindAngle", &Ocean::WindAngle, &Ocean::WindAngle);
  setting(o, "WaveAngle0", &Ocean::WaveAngle0, &Ocean::WaveAngle0);
  setting(o, "WaveAngle1", &Ocean::WaveAngle1, &Ocean::WaveAngle1);
  setting(o, "WaveAngle2", &Ocean::WaveAngle2, &Ocean::WaveAngle2);
  setting(o, "WaveAngle3", &Ocean::WaveAngle3, &Ocean::WaveAngle3);
  setting(o, "WaveSpeed0", &Ocean::WaveSpeed0, &Ocean::WaveSpeed0);
  setting(o, "WaveSpeed1", &Ocean::WaveSpeed1, &Ocean::WaveSpeed1);
  setting(o, "WaveSpeed2", &Ocean::WaveSpeed2, &Ocean::WaveSpeed2);
  setting(o, "WaveSpeed3", &Ocean::WaveSpeed3, &Ocean::WaveSpeed3);
  setting(o, "WaveScale0", &Ocean::WaveScale0, &Ocean::WaveScale0);
  setting(o, "WaveScale1", &Ocean::WaveScale1, &Ocean::WaveScale1);
  setting(o, "WaveScale2", &Ocean::WaveScale2, &Ocean::WaveScale2);
  setting(o, "WaveScale3", &Ocean::WaveScale3, &Ocean::WaveScale3);
  setting(o, "WaveLength0", &Ocean::WaveLength0, &Ocean::WaveLength0);
  setting(o, "WaveLength1", &Ocean::WaveLength1, &Ocean::WaveLength1);
  setting(o, "WaveLength2", &Ocean::WaveLength2, &Ocean::WaveLength2);
  setting(o, "WaveLength3", &Ocean::WaveLength3, &Ocean::WaveLength3);
  setting(o, "WaveSharpness0", &Ocean::WaveSharpness0, &Ocean::WaveSharpness0);
  setting(o, "WaveSharpness1", &Ocean::WaveSharpness1, &Ocean::WaveSharpness1);
  setting(o, "WaveSharpness2", &Ocean::WaveSharpness2, &Ocean::WaveSharpness2);
  setting(o, "WaveSharpness3", &Ocean::WaveSharpness3, &Ocean::WaveSharpness3);
  setting(o, "NormalMapAngle0", &Ocean::NormalMapAngle0, &Ocean::NormalMapAngle0);
  setting(o, "NormalMapAngle1", &Ocean::NormalMapAngle1, &Ocean::NormalMapAngle1);
  setting(o, "NormalMapSpeed0", &Ocean::NormalMapSpeed0, &Ocean::NormalMapSpeed0);
  setting(o, "NormalMapSpeed1", &Ocean::NormalMapSpeed1, &Ocean::NormalMapSpeed1);
  setting(o, "FoamMapAngle", &Ocean::FoamMapAngle, &Ocean::FoamMapAngle);
  setting(o, "FoamMapSpeed", &Ocean::FoamMapSpeed, &Ocean::FoamMapSpeed);
  setting(o, "ScreenSpaceMeshResolutionX", &Ocean::ScreenSpaceMeshResolutionX, &Ocean::ScreenSpaceMeshResolutionX);
  setting(o, "ScreenSpaceMeshResolutionY", &Ocean::ScreenSpaceMeshResolutionY, &Ocean::ScreenSpaceMeshResolutionY);
  setting(o, "ScreenSpaceMeshBoundsSize", &Ocean::ScreenSpaceMeshBoundsSize, &Ocean::ScreenSpaceMeshBoundsSize);
  setting(o, "MainCameraOnly", &Ocean::MainCameraOnly, &Ocean::MainCameraOnly);
  setting(o, "SceneCameraFixFarPlane", &Ocean::SceneCameraFixFarPlane, &Ocean::SceneCameraFixFarPlane);
  setting(o, "SceneCameraFarPlane", &Ocean::SceneCameraFarPlane, &Ocean::SceneCameraFarPlane);
  // Called by name, UpdateParams advances the waves by one more frame's time on top of the step
  // update() makes.
  o.op("UpdateParams", &Ocean::UpdateParams)
      .op("SendParamsToShader", &Ocean::SendParamsToShader)
      .op("CreateQuadMesh", &Ocean::CreateQuadMesh)
      .op("GetHeightAt", &Ocean::GetHeightAt);
}

void OceanCamera::describe() {
  TypeBuilder<OceanCamera>::component("OceanCamera").field("cam", &OceanCamera::cam);
}

}  // namespace iw
