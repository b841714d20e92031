/*
 * Draws moving light patterns over the parts of the camera's image that lie under the water.
 * update() scrolls two pattern layers, and onRenderImage() sends the offsets, the sun and the
 * camera matrices to the shader before it lights the image. The water height comes from shader
 * globals that the ocean component fills, so the lit area follows its waves.
 */
#include "game/ocean/CausticsImageEffect.h"

#include <cmath>
#include <string>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "game/ocean/OceanTypes.h"

namespace iw {

namespace {
// Degrees to radians, pi / 180.
constexpr float kDegToRad = 0.017453292f;
const std::string kPattern0 = "qv_Pattern0";
const std::string kPattern1 = "qv_Pattern1";
const std::string kViewSpaceUpDir = "qv_ViewSpaceUpDir";
const std::string kZenithScalar = "qv_ZenithScalar";
const std::string kInvViewProj = "qv_InvViewProj";
const std::string kWaveScales = "qv_WaveScales";
const std::string kOceanPosition = "qv_OceanPosition";
}  // namespace

void CausticsImageEffect::UpdateParams() {
  const float dt = world().time().deltaTime;
  const float a0 = patternAngle0 * kDegToRad, a1 = patternAngle1 * kDegToRad;
  // Each layer moves along its own angle. With angle 0, speed 1 and a frame of 0.02 s, layer 0
  // moves by (0.02, 0).
  patternOffset0 = patternOffset0 + (vec2(std::cos(a0), std::sin(a0)) * patternSpeed0) * dt;
  patternOffset1 = patternOffset1 + (vec2(std::cos(a1), std::sin(a1)) * patternSpeed1) * dt;
}

void CausticsImageEffect::SendParamsToShader() {
  Material* m = mat.get();
  // A material without the first pattern is not the caustics one, so neither it nor the globals
  // are touched.
  if (!m || !m->hasProperty(kPattern0)) return;
  const vec2 s0 = m->getTextureScale(kPattern0), s1 = m->getTextureScale(kPattern1);
  // The offset is multiplied by the texture's scale to turn it into texture units: an offset of 10
  // at scale 0.1 shifts the pattern by one whole repeat.
  m->setTextureOffset(kPattern0, VectorHelpers::Mul(patternOffset0, s0));
  m->setTextureOffset(kPattern1, VectorHelpers::Mul(patternOffset1, s1));
  Camera* c = cam.get();
  if (!c) return;
  const mat4 view = c->worldToCameraMatrix();
  // The w of 0 makes this a direction, so the camera's position does not enter into it.
  const vec4 up = view * vec4(0, 1, 0, 0);
  ShaderGlobals::setVector(kViewSpaceUpDir, vec4(up.x, up.y, up.z, 0.0f));
  // L points towards the sun, against the light's forward. Without a sun the light comes from
  // straight above.
  const vec3 L = sun ? -sun->entity().forward() : vec3(0, 1, 0);
  // 1 with the sun overhead, 0 with it at the horizon or below.
  ShaderGlobals::setFloat(kZenithScalar, std::max(0.0f, L.y));
  // Takes clip space back to world space, the inverse of the view followed by the projection.
  ShaderGlobals::setMatrix(kInvViewProj, glm::inverse(c->projectionMatrix() * view));
}

void CausticsImageEffect::awake() {
  // Gives start() a camera to find on this entity.
  if (!getComponent<Camera>()) entity().addComponent<Camera>();
}

void CausticsImageEffect::start() { cam = getComponent<Camera>(); }

void CausticsImageEffect::update() { UpdateParams(); }

void CausticsImageEffect::onRenderImage(RenderTexture& src, RenderTexture* dst) {
  SendParamsToShader();
  Material* m = mat.get();
  RenderSystem* rs = RenderSystem::active();
  // The caustics pattern lights only what lies below the top of the waves (a few hulls), so it
  // draws over just the part of the image those cover, at the image's own size: that part is
  // copied aside, lit back into the source through the pattern, and the source (possibly
  // smaller than the screen) goes on to the destination. Any other material gets the whole
  // image.
  if (!m || !m->hasProperty(kPattern0) || !rs) {
    RenderSystem::blit(&src, dst, m);
    return;
  }
  const vec4 scales = ShaderGlobals::getVector(kWaveScales);
  // The highest point a crest can reach: each of the four waves adds at most its own scale. A sea
  // at height 0 with scales 1, 0.5, 0.25 and 0.25 tops out at 2.
  const float waterTop = ShaderGlobals::getFloat(kOceanPosition) + ((scales.x + scales.y) + scales.z) + scales.w;
  vec4 regions[8];
  const int n = rs->opaqueRegionsBelow(waterTop, regions);
  if (n > 0) {
    const std::shared_ptr<RenderTexture> aside = RenderSystem::temporary(src.width(), src.height());
    // All regions are copied before any is lit, so where two overlap, the second does not read
    // pixels that the first has already lit.
    for (int i = 0; i < n; ++i) RenderSystem::blit(&src, aside.get(), nullptr, &regions[i]);
    for (int i = 0; i < n; ++i) RenderSystem::blit(aside.get(), &src, m, &regions[i]);
  }
  // Runs with no regions too, since the destination still needs the image.
  RenderSystem::blit(&src, dst, nullptr);
}

void CausticsImageEffect::describe() {
  auto c = TypeBuilder<CausticsImageEffect>::component("CausticsImageEffect");
  c.field("mat", &CausticsImageEffect::mat)
      .field("sun", &CausticsImageEffect::sun)
      .field("patternAngle0", &CausticsImageEffect::patternAngle0)
      .field("patternAngle1", &CausticsImageEffect::patternAngle1)
      .field("patternSpeed0", &CausticsImageEffect::patternSpeed0)
      .field("patternSpeed1", &CausticsImageEffect::patternSpeed1)
      .field("minQuality", static_cast<int32_t CausticsImageEffect::*>(&ImageEffect::minQuality))
      .computed("patternOffset0", [](CausticsImageEffect& x) { return x.patternOffset0; })
      .computed("patternOffset1", [](CausticsImageEffect& x) { return x.patternOffset1; })
      .computed("cam", [](CausticsImageEffect& x) { return x.cam.get(); });
  // These names go through the setters and their limits, while the lower-case fields above bind
  // the members directly.
  setting(c, "CausticsMaterial", &CausticsImageEffect::CausticsMaterial, &CausticsImageEffect::CausticsMaterial);
  setting(c, "SunLight", &CausticsImageEffect::SunLight, &CausticsImageEffect::SunLight);
  setting(c, "PatternAngle0", &CausticsImageEffect::PatternAngle0, &CausticsImageEffect::PatternAngle0);
  setting(c, "PatternAngle1", &CausticsImageEffect::PatternAngle1, &CausticsImageEffect::PatternAngle1);
  setting(c, "PatternSpeed0", &CausticsImageEffect::PatternSpeed0, &CausticsImageEffect::PatternSpeed0);
  setting(c, "PatternSpeed1", &CausticsImageEffect::PatternSpeed1, &CausticsImageEffect::PatternSpeed1);
  c.op("UpdateParams", &CausticsImageEffect::UpdateParams).op("SendParamsToShader", &CausticsImageEffect::SendParamsToShader);
}

}  // namespace iw
