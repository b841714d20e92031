/*
 * Builds the sea and caustics materials in code, from pixel patterns generated on first use. Each
 * texture function keeps its result in a function-level static, so materials are new on every call
 * while their textures are shared. Changing a texture's settings through one material therefore
 * shows in all the others that use it.
 */
#include "game/ocean/OceanAssets.h"

#include "game/ocean/MaterialRef.h"
#include "game/ocean/OceanTextures.h"
#include "platform/core/Log.h"
#include "platform/render/Shader.h"

namespace iw::ocean {

namespace {
std::shared_ptr<Texture> toTexture(const PixelImage& p, const char* name) {
  Image img;
  img.width = p.width;
  img.height = p.height;
  img.rgba = p.rgba;
  auto t = Texture::fromImage(img, true);
  if (t) {
    t->name = name;
    // The generated patterns tile, so repeating them leaves no seam at the edges.
    t->wrapMode = WrapMode::Repeat;
    t->filterMode = FilterMode::Trilinear;
    t->anisoLevel = 4;
  }
  // May be null when no texture came back. The callers cache by testing for null, so a failed
  // attempt is repeated on the next call.
  return t;
}
}  // namespace

std::shared_ptr<Texture> waveNormalTexture(int which) {
  static std::shared_ptr<Texture> t[2];
  // Any value other than 0 selects map 1, which keeps the index inside the two-element array.
  const int i = which == 0 ? 0 : 1;
  // The seeds differ so that the two maps show different ripples; 0.9 is the steepest slope either
  // one encodes.
  if (!t[i]) t[i] = toTexture(makeWaveNormalMap(256, i == 0 ? 11u : 23u, 0.9f), i == 0 ? "OceanNormal0" : "OceanNormal1");
  return t[i];
}

std::shared_ptr<Texture> foamTexture() {
  static std::shared_ptr<Texture> t;
  if (!t) t = toTexture(makeFoamMap(256, 5), "OceanFoam");
  return t;
}

std::shared_ptr<Texture> causticsTexture() {
  static std::shared_ptr<Texture> t;
  if (!t) t = toTexture(makeCausticsPattern(256, 7), "Caustics");
  return t;
}

std::shared_ptr<Material> makeOceanMaterial() {
  auto m = std::make_shared<Material>(Shader::find("ocean"));
  m->name = "OceanWater";
  // Opaque from most angles, but a hull below the waterline still shows through close by.
  m->blend = BlendMode::Transparent;
  m->renderQueue = kQueueTransparent - 100;
  // Written despite the blending, so the nearer of two overlapping wave faces can hide the farther
  // one.
  m->depthWrite = true;
  m->cull = CullMode::Off;
  // Texture scales are texture repeats per world unit: the maps are laid in world x/z.
  m->setTexture("qv_NormalMap0", waveNormalTexture(0));
  // One repeat spans 17 world units here and 6 for the second map. Their tile edges coincide only
  // every 102 units, which hides the repetition.
  m->setTextureScale("qv_NormalMap0", vec2(1.0f / 17.0f));
  m->setTexture("qv_NormalMap1", waveNormalTexture(1));
  m->setTextureScale("qv_NormalMap1", vec2(1.0f / 6.0f));
  m->setTexture("qv_FoamMap", foamTexture());
  m->setTextureScale("qv_FoamMap", vec2(1.0f / 14.0f));
  m->setColor("qv_DeepWaterColorUnlit", Color(0.015f, 0.12f, 0.19f, 1));
  m->setFloat("qv_DeepWaterIntensityZenith", 1.0f);
  m->setFloat("qv_DeepWaterIntensityHorizon", 0.55f);
  m->setFloat("qv_DeepWaterIntensityDark", 0.08f);
  m->setColor("qv_ShallowColor", Color(0.06f, 0.42f, 0.44f, 1));
  m->setFloat("qv_NormalStrength", 0.55f);
  m->setFloat("qv_FoamAmount", 1.0f);
  m->setFloat("qv_Opacity", 0.82f);
  return m;
}

std::shared_ptr<Material> makeCausticsMaterial() {
  auto m = std::make_shared<Material>(Shader::find("caustics"));
  m->name = "Caustics";
  m->depthTest = false;
  m->depthWrite = false;
  m->cull = CullMode::Off;
  m->setTexture("qv_Pattern0", causticsTexture());
  m->setTextureScale("qv_Pattern0", vec2(1.0f / 6.0f));
  // The same texture is used twice at different scales, 6 and 8.5 units per repeat, so the two
  // layers do not line up.
  m->setTexture("qv_Pattern1", causticsTexture());
  m->setTextureScale("qv_Pattern1", vec2(1.0f / 8.5f));
  m->setFloat("qv_CausticsStrength", 0.9f);
  m->setFloat("qv_CausticsFadeDepth", 6.0f);
  m->setColor("qv_CausticsColor", Color(1.0f, 0.97f, 0.88f, 1));
  return m;
}

// Matching is exact and case-sensitive. Each call builds a new material, so a caller that wants to
// share one must keep the pointer.
std::shared_ptr<Material> materialByName(const std::string& name) {
  if (name == "OceanWater") return makeOceanMaterial();
  if (name == "Caustics") return makeCausticsMaterial();
  return Material::create(name);
}

}  // namespace iw::ocean
