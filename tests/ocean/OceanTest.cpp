// The Ocean component: settings and their clamps, the per-frame state, what reaches the
// shaders, the height query and the per-camera projector.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "game/GameTypes.h"
#include "game/ocean/Ocean.h"
#include "game/ocean/OceanAssets.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/render/Shader.h"

using namespace iw;

namespace {

// The wave formula test compares with EXPECT_EQ, so this constant has to stay a float: a double
// here would carry the expected angles in another precision and the results could differ in the
// last bit.
constexpr float kDeg = 0.017453292f;

// Each test gets its own World and an empty set of shader globals. Tests step the world to advance
// the ocean's per-frame state, call PreRender or SendParamsToShader directly where a camera or the
// sun matters, and read the outcome from the component or from ShaderGlobals. No window or
// RenderSystem is created.
class OceanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    // The globals are static and outlive a test. Without clearing, values published by an earlier
    // test could satisfy or spoil checks such as ShaderGlobals::has.
    ShaderGlobals::clear();
  }
  void TearDown() override { ShaderGlobals::clear(); }

  World world;

  // The lower quality levels thin the grid out; the grid tests count a full one.
  struct FullGrid {
    // The member initializer runs before the constructor body, so this holds the level in force
    // before "high" is set.
    int before = Quality::current();
    FullGrid() { Quality::setAutomatic(Quality::parse("high")); }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    ~FullGrid() { Quality::setAutomatic(before); }
  };

  // The entity's y becomes the water level at the first step. Until the caller steps the world,
  // the level, wave directions and wave numbers are zero. With withMaterial false the ocean's
  // material stays unset.
  Ocean* makeOcean(float y = 0, bool withMaterial = true) {
    Entity* e = world.createEntity("Ocean");
    e->setPosition(vec3(0, y, 0));
    auto* o = e->addComponent<Ocean>();
    if (withMaterial) o->mat = ocean::makeOceanMaterial();
    return o;
  }
  // A light shines along its forward, so the direction towards the sun is the opposite: euler (90,
  // 0, 0) shines straight down and puts the sun at the zenith.
  Light* makeSun(vec3 euler) {
    Entity* e = world.createEntity("Sun");
    e->setEulerAngles(euler);
    return e->addComponent<Light>();
  }
  // The aspect is set by hand because these cameras have no render target here. The "MainCamera"
  // tag is what the MainCameraOnly setting goes by, so a camera made without it counts as any
  // other camera.
  Camera* makeCamera(const std::string& name, vec3 pos, vec3 euler, const std::string& tag = "") {
    Entity* e = world.createEntity(name);
    e->tag = tag;
    e->setPosition(pos);
    e->setEulerAngles(euler);
    auto* c = e->addComponent<Camera>();
    c->setAspect(16.0f / 9.0f);
    return c;
  }

  // Calls an operation by name through reflection. The argument count takes part in the lookup, so
  // "WindAngle" with one argument writes and with none reads. A missing operation records a
  // failure and yields an empty Value, so the test runs on to its next check.
  Value call(Component* c, const std::string& op, std::vector<Json> args = {}) {
    const OpInfo* info = c->typeInfo().findOp(op, int(args.size()));
    if (!info) ADD_FAILURE() << "no operation " << op << "/" << args.size();
    return info ? info->call(c, args, nullptr) : Value::none();
  }
};

bool finite(const mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- settings

TEST_F(OceanTest, WriteOperationsClampAndReadOperationsReturnTheStoredValue) {
  Ocean* o = makeOcean();
  world.step(0.02f);
  struct Case {
    const char* op;
    float written;
    float stored;
  };
  // Angles are held to 0..360, speeds and scales to 0 and up, sharpness to 1 and up. Row order
  // matters for a name written more than once: the field checks after the loop see the last write,
  // so WindAngle must end on 123.5.
  const Case cases[] = {
      {"WindAngle", 400, 360},         {"WindAngle", -5, 0},           {"WindAngle", 123.5f, 123.5f},
      {"WaveAngle2", 720, 360},        {"WaveSpeed3", -1, 0},          {"WaveScale0", -2, 0},
      {"WaveScale1", 3, 3},            {"WaveSharpness1", 0.5f, 1},    {"WaveSharpness0", 2.5f, 2.5f},
      {"WaveLength2", -4, Ocean::kMinLength},                          {"WaveLength3", 0, Ocean::kMinLength},
      {"NormalMapAngle1", 361, 360},   {"NormalMapSpeed0", -0.1f, 0},  {"FoamMapAngle", -90, 0},
      {"FoamMapSpeed", -1, 0},         {"SceneCameraFarPlane", -5, 0}, {"SceneCameraFarPlane", 500, 500},
  };
  for (const Case& c : cases) {
    call(o, c.op, {c.written});
    const Value v = call(o, c.op);
    EXPECT_EQ(float(v.f), c.stored) << c.op << "(" << c.written << ")";
  }
  EXPECT_EQ(o->windAngle, 123.5f);  // the last WindAngle write above
  // The digit in an operation's name counts from zero: WaveAngle2 lands in z, WaveSharpness1 in y.
  EXPECT_EQ(o->waveAngles.z, 360.0f);
  EXPECT_EQ(o->waveExponents.y, 1.0f);
  EXPECT_EQ(o->waveScales.x, 0.0f);
  // Booleans are stored unchanged.
  call(o, "MainCameraOnly", {true});
  EXPECT_TRUE(call(o, "MainCameraOnly").b);
  call(o, "SceneCameraFixFarPlane", {false});
  EXPECT_FALSE(o->sceneCameraFixFarPlane);
}

// Bad lengths written to any wave: the water stays finite and inside its slab, also far out
// and when the wave with the bad length is flat.
TEST_F(OceanTest, BadWaveLengthsKeepEveryValueFinite) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Each value breaks 2 pi / length in its own way. Zero and the denormal overflow to infinity.
  // 2e-38 gives about 3.1e38, still a float, but overflows once multiplied by a height of 2. NaN
  // compares false with everything, so a simple "smaller than the minimum" test would let it
  // through.
  const float bad[] = {0, -4, -inf, std::numeric_limits<float>::denorm_min(), 2e-38f, 1e-30f,
                       std::numeric_limits<float>::quiet_NaN(), 0.001f};
  const vec3 points[] = {vec3(0), vec3(7, 0, 9), vec3(-3000, 5, 2500), vec3(1e5f, 0, -1e5f)};
  Ocean* o = makeOcean(-3);
  // A flat wave is a case of its own: its zero height times an infinite wave number would be NaN,
  // not zero.
  o->waveScales = vec4(0.5f, 2, 0.7f, 0);  // wave 3 flat
  world.step(0.02f);
  for (float length : bad) {
    for (int w = 0; w < 4; ++w) {
      SCOPED_TRACE("WaveLength" + std::to_string(w) + "(" + std::to_string(length) + ")");
      // Resetting the lengths leaves just wave w with a bad one, so a failure points at a single
      // wave.
      o->waveLengths = vec4(8, 30, 10, 10);
      call(o, "WaveLength" + std::to_string(w), {length});
      // Every entry of the list, 0.001 included, must end at the minimum.
      EXPECT_EQ(o->waveLengths[w], Ocean::kMinLength);
      world.step(0.05f);
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(o->waveConstants[i]));
        EXPECT_TRUE(std::isfinite(o->waveDerivativeConstants[i]));
      }
      for (const vec3& p : points) {
        const float h = o->GetHeightAt(p);
        ASSERT_TRUE(std::isfinite(h)) << p.x << ", " << p.z;
        // Each wave adds its height times a factor in 0..1 raised to its sharpness, so the sum
        // lies between the level and the level plus all heights: here from -3 to about 0.2.
        EXPECT_GE(h, o->position);
        EXPECT_LE(h, o->position + o->scaleSum);
      }
    }
  }
}

// The clamps belong to the write operations, not to the fields. Loading a field stores the raw
// number: 400 stays 400 here, while the WindAngle operation would store 360.
TEST_F(OceanTest, SceneValuesBypassTheWriteRules) {
  const TypeInfo* t = TypeRegistry::get().find("Ocean");
  ASSERT_NE(t, nullptr);
  Ocean o;
  // Loading needs a context for references to entities and templates. The two fields loaded here
  // are plain numbers, so resolving everything to null is enough.
  struct NoRefs : LoadContext {
    Entity* resolveEntity(const Json&) override { return nullptr; }
    std::shared_ptr<Template> resolveTemplate(const std::string&) override { return nullptr; }
  } ctx;
  t->findField("windAngle")->load(&o, Json(400), ctx);
  t->findField("waveLengths")->load(&o, Json::array({0, 30, 10, 10}), ctx);
  EXPECT_EQ(o.windAngle, 400.0f);
  EXPECT_EQ(o.waveLengths.x, 0.0f);
}

TEST_F(OceanTest, GridIsBuiltAtStartAndRebuiltOnlyWhenAResolutionOrTheBoundsChange) {
  // Must be declared before the first step, which builds the grid. At a lower level the counts
  // below would not hold.
  const FullGrid full;
  Ocean* o = makeOcean();
  world.step(0.02f);
  auto* r = o->entity().getComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->mesh(), nullptr);
  EXPECT_EQ(r->mesh()->name, "Ocean Mesh");
  // 200 x 150 vertices make 30000, and 199 x 149 cells of two triangles each make 59302.
  EXPECT_EQ(r->mesh()->vertexCount(), 30000u);
  EXPECT_EQ(r->mesh()->triangleCount(), 59302u);
  // Extents are half sizes: the default bounds size of 10000 gives 5000 on each axis.
  EXPECT_EQ(r->mesh()->bounds().extents, vec3(5000));
  EXPECT_EQ(o->meshBuilds(), 1);
  // The test added no renderer itself, so the ocean has supplied one and keeps a reference to it.
  EXPECT_EQ(o->meshFilter.get(), r);

  // The clamp to 1 comes before the comparison with the stored value. Writing 0 takes 200 to 1 and
  // builds once; writing -7 also becomes 1 and changes nothing.
  call(o, "ScreenSpaceMeshResolutionX", {0});
  EXPECT_EQ(o->meshResolutionX, 1);
  EXPECT_EQ(o->meshBuilds(), 2);
  EXPECT_EQ(r->mesh()->triangleCount(), 0u);  // a single column has no cells
  call(o, "ScreenSpaceMeshResolutionX", {-7});
  EXPECT_EQ(o->meshBuilds(), 2);  // already 1: no rebuild
  call(o, "ScreenSpaceMeshResolutionX", {2});
  call(o, "ScreenSpaceMeshResolutionY", {2});
  // Each axis written builds at once, so the two writes pass through a 2 x 150 grid before
  // reaching 2 x 2 and add two builds.
  EXPECT_EQ(o->meshBuilds(), 4);
  EXPECT_EQ(r->mesh()->indices(), (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
  call(o, "ScreenSpaceMeshResolutionY", {2});
  EXPECT_EQ(o->meshBuilds(), 4);
  // This equals the default size, so the mesh stays; the -3 below is stored as 0, which is a
  // change and builds again.
  call(o, "ScreenSpaceMeshBoundsSize", {10000});
  EXPECT_EQ(o->meshBuilds(), 4);
  call(o, "ScreenSpaceMeshBoundsSize", {-3});
  EXPECT_EQ(o->meshBoundsSize, 0.0f);
  EXPECT_EQ(o->meshBuilds(), 5);
  EXPECT_EQ(r->mesh()->bounds().extents, vec3(0));
}

TEST_F(OceanTest, ALowerQualityThinsTheGridButKeepsASingleColumnEmpty) {
  const FullGrid full;
  Ocean* o = makeOcean();
  world.step(0.02f);
  auto* r = o->entity().getComponent<MeshRenderer>();
  Quality::setAutomatic(Quality::parse("low"));
  world.step(0.02f);
  const float g = Quality::level().oceanGridScale;
  ASSERT_LT(g, 1.0f);
  // Each axis is scaled and rounded on its own before multiplying. A scale of 0.5, for example,
  // would give 100 x 75 = 7500 vertices.
  EXPECT_EQ(r->mesh()->vertexCount(), size_t(std::lround(200 * g) * std::lround(150 * g)));
  EXPECT_EQ(o->meshResolutionX, 200);  // the setting keeps its value
  // Thinning must not lift a single column to two, because then a grid set to have no cells would
  // start drawing triangles.
  call(o, "ScreenSpaceMeshResolutionX", {1});
  EXPECT_EQ(r->mesh()->triangleCount(), 0u);
}

TEST_F(OceanTest, TheQualityPicksTheWatersShaderAndFilteringButLeavesAnyOtherShader) {
  const FullGrid full;
  Ocean* o = makeOcean();
  // This material carries "qv_NormalMap0", so the ocean treats it as usable water material. Its
  // shader alone tells it apart from the ocean's own.
  auto custom = std::make_shared<Material>(Shader::find("unlit"));
  custom->setTexture("qv_NormalMap0", ocean::waveNormalTexture(0));
  struct Case {
    const char* quality;
    const char* shader;
    FilterMode filter;
  };
  // Running low and then high checks the swap in both directions on the same material, which must
  // return from the coarse shader to the full one.
  for (const Case& c : {Case{"low", "ocean_coarse", FilterMode::Bilinear}, Case{"high", "ocean", FilterMode::Trilinear}}) {
    Quality::setAutomatic(Quality::parse(c.quality));
    world.step(0.02f);
    EXPECT_EQ(o->mat.get()->shader()->name(), c.shader) << c.quality;
    EXPECT_EQ(o->mat.get()->getTexture("qv_FoamMap")->filterMode, c.filter) << c.quality;
  }
  o->mat.material = custom;
  // The loop ended on "high", so this is a real change of level. A swap that looked at the level
  // alone would replace "unlit" here.
  Quality::setAutomatic(Quality::parse("low"));
  world.step(0.02f);
  EXPECT_EQ(custom->shader()->name(), "unlit");
}

TEST_F(OceanTest, ARefusedOversizeGridLeavesTheSettingWithTheMesh) {
  const FullGrid full;
  Ocean* o = makeOcean();
  world.step(0.02f);
  auto* r = o->entity().getComponent<MeshRenderer>();
  // 4000 x 150 = 600000 vertices are still accepted. With 4000 columns in place, 5000 rows would
  // need 20 million and are refused.
  call(o, "ScreenSpaceMeshResolutionX", {4000});
  const int32_t y = o->meshResolutionY;
  const Mesh* built = r->mesh().get();
  const int builds = o->meshBuilds();
  // The largest int32 also checks the size arithmetic: 4000 times it does not fit in 32 bits, and
  // a wrapped product could look small enough to build.
  for (int32_t tooMany : {5000, std::numeric_limits<int32_t>::max()}) {
    call(o, "ScreenSpaceMeshResolutionY", {tooMany});
    EXPECT_EQ(call(o, "ScreenSpaceMeshResolutionY").i, y) << tooMany;
    // Comparing the address shows that the old mesh object stayed, not that an equal one replaced
    // it.
    EXPECT_EQ(r->mesh().get(), built);
    EXPECT_EQ(o->meshBuilds(), builds);
  }
  // The next change of the other axis builds from the size that stayed.
  call(o, "ScreenSpaceMeshResolutionX", {3});
  // With the kept 150 rows this is 450 vertices. Had a refused value been stored, the expected
  // count taken from y would not match.
  EXPECT_EQ(r->mesh()->vertexCount(), size_t(3 * y));
}

// A renderer that already has a mesh is adopted as it is: the ocean builds no grid, and it adds no
// second renderer.
TEST_F(OceanTest, AMeshAlreadyPresentStaysInPlace) {
  Entity* e = world.createEntity("Ocean");
  auto* r = e->addComponent<MeshRenderer>();
  auto own = std::make_shared<Mesh>();
  r->setMesh(own);
  auto* o = e->addComponent<Ocean>();
  world.step(0.02f);
  EXPECT_EQ(r->mesh(), own);
  EXPECT_EQ(o->meshBuilds(), 0);
  EXPECT_EQ(e->getComponents<MeshRenderer>().size(), 1u);
}

// ---------------------------------------------------------------- per-frame state

TEST_F(OceanTest, UpdateParamsFollowsTheWaveFormulasInSinglePrecision) {
  // The comparisons are exact, and float addition and multiplication depend on grouping. The
  // brackets below therefore follow the component's order of operations; regrouping on either side
  // can fail the test with no visible change in the water.
  Ocean* o = makeOcean(1.25f);
  o->windAngle = 30;
  o->waveAngles = vec4(0, 17, 45, 300);
  o->waveSpeeds = vec4(1, 3, 0.5f, 2);
  o->waveScales = vec4(0.5f, 2, 0.25f, 0.1f);
  o->waveLengths = vec4(8, 30, 10, 3);
  o->waveExponents = vec4(1, 4, 2, 1.5f);
  const float dt = 0.05f;
  world.step(dt);
  world.step(dt);

  EXPECT_EQ(o->position, 1.25f);
  EXPECT_EQ(o->scaleSum, ((0.5f + 2.0f) + 0.25f) + 0.1f);
  for (int i = 0; i < 4; ++i) {
    const float th = (30.0f + o->waveAngles[i]) * kDeg;
    // Two waves share a vector as (cos, sin, cos, sin). Wave 3 is the second of its pair, so it
    // reads indices 2 and 3 of waveDirection23.
    const vec4& dir = i < 2 ? o->waveDirection01 : o->waveDirection23;
    EXPECT_EQ(dir[(i % 2) * 2], std::cos(th)) << i;
    EXPECT_EQ(dir[(i % 2) * 2 + 1], std::sin(th)) << i;
    // The offset is built up step by step, not computed from total time. Wave 1 gains 3 * 0.05 =
    // 0.15 in each of the two steps, about 0.3 in all.
    const float offset = (0.0f + o->waveSpeeds[i] * dt) + o->waveSpeeds[i] * dt;
    EXPECT_EQ(o->waveOffsets[i], offset) << i;
    const float k = 6.2831855f / o->waveLengths[i];
    EXPECT_EQ(o->waveConstants[i], k) << i;
    // This is the constant part of the slope of height * (0.5 sin + 0.5)^sharpness. For wave 1,
    // 0.5 * 2 * 0.2094 * 4 is about 0.838.
    EXPECT_EQ(o->waveDerivativeConstants[i], 0.5f * ((o->waveScales[i] * k) * o->waveExponents[i])) << i;
  }
  // Map angles are relative to the wind, like wave angles: 36 with a wind of 30 scrolls towards 66
  // degrees. The test sets no map angles or speeds, so the numbers passed below are the defaults.
  auto scroll = [&](float angle, float speed) {
    const float phi = (30.0f + angle) * kDeg;
    const vec2 step = (vec2(std::cos(phi), std::sin(phi)) * speed) * dt;
    return (vec2(0) + step) + step;
  };
  EXPECT_EQ(o->normalMapOffset0, scroll(0, 0.5f));
  EXPECT_EQ(o->normalMapOffset1, scroll(36, 0.3f));
  EXPECT_EQ(o->foamMapOffset, scroll(180, 0.05f));
}

TEST_F(OceanTest, PausedGameFreezesPhasesButStillSendsThem) {
  Ocean* o = makeOcean();
  world.step(0.05f);
  const vec4 offsets = o->waveOffsets;
  const vec2 n0 = o->normalMapOffset0;
  // Phases must have moved before the pause, or finding them unchanged later would prove nothing.
  EXPECT_GT(offsets.y, 0.0f);
  world.setTimeScale(0);
  // Emptying the globals means that the values found below can come only from the paused steps.
  ShaderGlobals::clear();
  world.step(0.05f);
  world.step(0.05f);
  EXPECT_EQ(o->waveOffsets, offsets);
  EXPECT_EQ(o->normalMapOffset0, n0);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveOffsets"), offsets);
  EXPECT_EQ(o->GetHeightAt(vec3(3, 0, 4)), o->GetHeightAt(vec3(3, 0, 4)));
}

TEST_F(OceanTest, SendParamsPublishesTheGlobalsAndScrollsTheMaterialTextures) {
  Ocean* o = makeOcean(2);
  world.step(0.05f);
  EXPECT_EQ(ShaderGlobals::getFloat("qv_OceanPosition"), 2.0f);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveScales"), o->waveScales);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveLengths"), o->waveLengths);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveExponents"), o->waveExponents);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveOffsets"), o->waveOffsets);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveDirection01"), o->waveDirection01);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveDirection23"), o->waveDirection23);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveConstants"), o->waveConstants);
  EXPECT_EQ(ShaderGlobals::getVector("qv_WaveDerivativeConstants"), o->waveDerivativeConstants);
  EXPECT_EQ(ShaderGlobals::getVector("qv_LightDir"), vec4(0, 1, 0, 0));  // no sun: zenith
  Material* m = o->mat.get();
  for (const char* tex : {"qv_NormalMap0", "qv_NormalMap1", "qv_FoamMap"}) {
    const vec2 scroll = std::string(tex) == "qv_NormalMap0"   ? o->normalMapOffset0
                        : std::string(tex) == "qv_NormalMap1" ? o->normalMapOffset1
                                                              : o->foamMapOffset;
    // The scroll is multiplied by the texture's tiling before it becomes an offset. With a tiling
    // of 4, a scroll of 0.1 would give an offset of 0.4.
    const vec2 s = m->getTextureScale(tex);
    EXPECT_EQ(m->getTextureOffset(tex), vec2(scroll.x * s.x, scroll.y * s.y)) << tex;
  }
  // The ocean's renderer draws with the ocean's material.
  EXPECT_EQ(o->entity().getComponent<MeshRenderer>()->sharedMaterial(), o->mat.material);
}

// Wave phases advance whether or not a material can receive them, so the height query keeps
// moving. Publishing depends on a material that has "qv_NormalMap0".
TEST_F(OceanTest, WithoutAUsableMaterialNothingIsPublishedButPhasesAdvance) {
  Ocean* o = makeOcean(0, false);
  world.step(0.05f);
  EXPECT_FALSE(ShaderGlobals::has("qv_OceanPosition"));
  EXPECT_GT(o->waveOffsets.x, 0.0f);
  EXPECT_EQ(o->entity().getComponent<MeshRenderer>()->sharedMaterial(), nullptr);
  // A material without "qv_NormalMap0" is used for drawing but receives nothing.
  o->mat = std::make_shared<Material>(Shader::find("ocean"));
  o->mat->setTexture("qv_FoamMap", ocean::foamTexture());
  world.step(0.05f);
  EXPECT_FALSE(ShaderGlobals::has("qv_WaveOffsets"));
  // The foam has been scrolling for two steps by now, so a zero offset shows that the material was
  // left untouched.
  EXPECT_EQ(o->mat->getTextureOffset("qv_FoamMap"), vec2(0));
  EXPECT_EQ(o->entity().getComponent<MeshRenderer>()->sharedMaterial(), o->mat.material);
}

// Intensity runs linearly in the sun direction's y, from the horizon value up to the zenith value
// or down to the dark one. At 30 degrees up, 0.5 + 0.5 * 0.5 = 0.75; at 30 degrees below, 0.5 -
// 0.4 * 0.5 = 0.3. A missing sun counts as one at the zenith.
TEST_F(OceanTest, DeepWaterIntensityFollowsTheSunsHeight) {
  Ocean* o = makeOcean();
  Material* m = o->mat.get();
  m->setColor("qv_DeepWaterColorUnlit", Color(0.2f, 0.4f, 0.6f, 0.8f));
  m->setFloat("qv_DeepWaterIntensityZenith", 1.0f);
  m->setFloat("qv_DeepWaterIntensityHorizon", 0.5f);
  m->setFloat("qv_DeepWaterIntensityDark", 0.1f);
  Light* sun = makeSun(vec3(90, 0, 0));
  o->sun = sun;
  struct Case {
    const char* what;
    bool hasSun;
    vec3 euler;  // of the sun light: it shines along its forward
    float intensity;
  };
  const float halfDown = std::sin(30.0f * kDeg);  // L.y of a sun 30 degrees below the horizon
  const Case cases[] = {
      {"zenith", true, {90, 0, 0}, 1.0f},
      {"on the horizon", true, {0, 0, 0}, 0.5f},
      {"30 degrees up", true, {30, 0, 0}, 0.5f + (1.0f - 0.5f) * std::sin(30.0f * kDeg)},
      {"30 degrees below", true, {-30, 0, 0}, 0.5f + (0.1f - 0.5f) * halfDown},
      {"straight below", true, {-90, 0, 0}, 0.1f},
      {"no sun", false, {0, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    sun->entity().setEulerAngles(c.euler);
    o->sun = c.hasSun ? Ref<Light>(sun) : Ref<Light>();
    // Sending directly, without a step, shows that the sun's reference and rotation are read at
    // the time of sending.
    o->SendParamsToShader();
    const vec3 L = c.hasSun ? -sun->entity().forward() : vec3(0, 1, 0);
    EXPECT_EQ(ShaderGlobals::getVector("qv_LightDir"), vec4(L, 0)) << c.what;
    const vec4 got = ShaderGlobals::getVector("qv_DeepWaterColor");
    const vec4 want = vec4(0.2f, 0.4f, 0.6f, 0.8f) * c.intensity;
    // Alpha is scaled along with the colour: on the horizon 0.8 becomes 0.4.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-6f) << c.what << " channel " << k;
  }
}

// ---------------------------------------------------------------- height query

TEST_F(OceanTest, HeightBeforeTheFirstStepIsHalfOfEveryWaveRaisedToItsSharpness) {
  // The entity sits at 5, but the ocean takes over that level in a step, so it does not show in
  // the result. Each sine is zero, which leaves 0.5 * 0.5 + 2 * 0.5^4 = 0.25 + 0.125 = 0.375;
  // waves 2 and 3 have no height by default.
  Ocean* o = makeOcean(5);
  // Not stepped: directions, wave numbers and the level are all still zero.
  EXPECT_EQ(o->GetHeightAt(vec3(0, 0, 0)), 0.375f);
  EXPECT_EQ(o->GetHeightAt(vec3(123, -40, -77)), 0.375f);
}

TEST_F(OceanTest, HeightTableWithDefaultWaves) {
  Ocean* o = makeOcean(0);
  world.setTimeScale(0);  // a step with zero offsets
  world.step(0.02f);
  ASSERT_EQ(o->waveOffsets, vec4(0));
  struct Case {
    vec3 p;
    float h;
    float tol;
  };
  // At x = 2, a quarter of wave 0's length of 8, its sine is 1. Wave 1 runs at 17 degrees with
  // length 30: its sine is about 0.39, its factor 0.695, and 2 * 0.695^4 is about 0.4666. At x =
  // -2 that factor is 0.305, leaving 0.0173.
  const Case cases[] = {
      {{0, 0, 0}, 0.375f, 1e-6f},
      {{2, 0, 0}, 0.9666f, 1e-4f},   // wave 0 at its crest (0.5) + wave 1 (about 0.4666)
      {{-2, 0, 0}, 0.0173f, 1e-4f},  // wave 0 in its trough
      {{2, 55, 0}, 0.9666f, 1e-4f},  // y has no effect
  };
  for (const Case& c : cases) EXPECT_NEAR(o->GetHeightAt(c.p), c.h, c.tol) << c.p.x << "," << c.p.z;
  // The same sum written out by hand at an odd point.
  const vec3 p(3.7f, 0, -11.2f);
  const float t1 = 17.0f * kDeg;
  const float s0 = 0.5f * std::sin((1.0f * p.x + 0.0f * p.z + 0.0f) * (6.2831855f / 8.0f)) + 0.5f;
  const float s1 = 0.5f * std::sin((std::cos(t1) * p.x + std::sin(t1) * p.z + 0.0f) * (6.2831855f / 30.0f)) + 0.5f;
  // The trailing zeros stand for the two flat waves and the water level.
  const float want = (((0.5f * std::pow(s0, 1.0f) + 2.0f * std::pow(s1, 4.0f)) + 0.0f) + 0.0f) + 0.0f;
  EXPECT_NEAR(o->GetHeightAt(p), want, 1e-6f);
}

TEST_F(OceanTest, HeightStaysInsideTheWaveSlab) {
  Ocean* o = makeOcean(-3);
  o->waveScales = vec4(0.5f, 2, 0.7f, 0);
  o->waveExponents = vec4(1, 4, 2.5f, 9);
  o->waveAngles = vec4(10, 80, 200, 0);
  o->waveScales.w = 0;  // height 0: adds nothing whatever its sharpness
  // The fixed seed repeats the same points on every run, so a failure can be reproduced.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-500, 500);
  for (int f = 0; f < 20; ++f) {
    world.step(0.05f);
    for (int i = 0; i < 50; ++i) {
      const vec3 p(u(rng), u(rng), u(rng));
      const float h = o->GetHeightAt(p);
      ASSERT_GE(h, o->position);
      ASSERT_LE(h, o->position + o->scaleSum);
    }
  }
  // The world is not stepped from here on, so a changed height can come only from fields the query
  // reads directly.
  const float before = o->GetHeightAt(vec3(7, 0, 9));
  o->waveExponents.w = 1;
  o->waveLengths.w = 2;
  EXPECT_EQ(o->GetHeightAt(vec3(7, 0, 9)), before);
  // Heights and sharpness reach the query at once; angles wait for the next step.
  o->waveAngles.x = 100;
  EXPECT_EQ(o->GetHeightAt(vec3(7, 0, 9)), before);
  o->waveScales.x = 0;
  EXPECT_NE(o->GetHeightAt(vec3(7, 0, 9)), before);
}

TEST_F(OceanTest, HeightQueryIsReflected) {
  Ocean* o = makeOcean(0);
  world.setTimeScale(0);
  world.step(0.02f);
  // A vector argument travels as a JSON array of three numbers. The point is the crest row of the
  // height table.
  const Value v = call(o, "GetHeightAt", {Json::array({2, 0, 0})});
  EXPECT_NEAR(v.f, 0.9666, 1e-4);
}

// ---------------------------------------------------------------- per-camera projector

TEST_F(OceanTest, LowCameraGetsARaisedProjectorLookingFiveUnitsAhead) {
  Ocean* o = makeOcean(1);
  Camera* cam = makeCamera("Main", vec3(4, 2, -6), vec3(10, 25, 0), "MainCamera");
  world.step(0.02f);
  // PreRender is called by hand, after a step has set the water level and the sum of the wave
  // heights it works with.
  o->PreRender(*cam);
  ASSERT_EQ(o->lastSkip(), ocean::GridSkip::None);
  // S is the sum of the default wave heights, 0.5 + 2. The projector therefore stands at 1 + 2.5 +
  // 10 = 13.5, straight above the camera.
  const float h0 = 1, S = 2.5f;
  const mat4 M = ShaderGlobals::getMatrix("qv_InvView");
  EXPECT_NEAR(glm::length(vec3(M[3]) - vec3(4, h0 + S + 10, -6)), 0.0f, 1e-4f);
  // The inverse view matrix holds the projector's position in column 3 and its backward axis in
  // column 2, hence the minus sign where the looking direction is compared.
  const vec3 c = cam->entity().position(), F = cam->entity().forward();
  const vec3 f = glm::normalize(c + 5.0f * F - vec3(M[3]));
  EXPECT_NEAR(glm::length(-vec3(M[2]) - f), 0.0f, 1e-5f);
  EXPECT_NEAR(M[0].y, 0.0f, 1e-6f);  // the projector never rolls
  EXPECT_EQ(ShaderGlobals::getMatrix("qv_Proj"), cam->projectionMatrix());
  // The corners lie on the base plane, in the projector's view space.
  for (int i = 0; i < 4; ++i) {
    const vec4 corner = ShaderGlobals::getVector("qv_ViewCorner" + std::to_string(i));
    EXPECT_EQ(corner.w, 0.0f);
    // The published corner has w = 0, which would drop the projector's translation. It is put back
    // as 1 to transform a point.
    const vec3 world = vec3(M * vec4(vec3(corner), 1));
    EXPECT_NEAR(world.y, h0, 1e-3f) << i;
    EXPECT_LT(corner.z, 0.0f) << i;  // in front of the projector
  }
}

TEST_F(OceanTest, HighCameraIsItsOwnProjector) {
  Ocean* o = makeOcean(0);
  // At 100 above the level the camera is not raised: the projector takes over its position and
  // direction.
  Camera* cam = makeCamera("Main", vec3(0, 100, 0), vec3(35, 0, 0), "MainCamera");
  world.step(0.02f);
  o->PreRender(*cam);
  ASSERT_EQ(o->lastSkip(), ocean::GridSkip::None);
  const mat4 M = ShaderGlobals::getMatrix("qv_InvView");
  EXPECT_NEAR(glm::length(vec3(M[3]) - vec3(0, 100, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(-vec3(M[2]) - cam->entity().forward()), 0.0f, 1e-5f);
}

TEST_F(OceanTest, CamerasThatCannotBeServedKeepThePreviousValues) {
  Ocean* o = makeOcean(0);
  Camera* main = makeCamera("Main", vec3(0, 5, 0), vec3(20, 0, 0), "MainCamera");
  Camera* sky = makeCamera("Sky", vec3(0, 50, 0), vec3(-60, 0, 0));
  Camera* flat = makeCamera("Flat", vec3(0, 40, 0), vec3(90, 0, 0));
  flat->orthographic = true;
  // Looking down from 40 with a far plane of 30, the view ends at height 10, above the wave slab's
  // top at 2.5.
  flat->farClipPlane = 30;  // never reaches the water
  world.step(0.02f);
  o->PreRender(*main);
  ASSERT_EQ(o->lastSkip(), ocean::GridSkip::None);
  // These are the main camera's values. A skipped camera must leave them whole, since a partial
  // write would mix two projectors.
  const mat4 invView = ShaderGlobals::getMatrix("qv_InvView");
  const vec4 c0 = ShaderGlobals::getVector("qv_ViewCorner0");

  struct Case {
    const char* what;
    Camera* cam;
    ocean::GridSkip why;
  };
  const Case cases[] = {
      {"looking at the sky", sky, ocean::GridSkip::NoPoints},
      {"far plane above the water", flat, ocean::GridSkip::NoPoints},
  };
  for (const Case& c : cases) {
    o->PreRender(*c.cam);
    EXPECT_EQ(o->lastSkip(), c.why) << c.what;
    EXPECT_EQ(ShaderGlobals::getMatrix("qv_InvView"), invView) << c.what;
    EXPECT_EQ(ShaderGlobals::getVector("qv_ViewCorner0"), c0) << c.what;
    EXPECT_TRUE(finite(ShaderGlobals::getMatrix("qv_Proj"))) << c.what;
  }
  ocean::PointList pts;
  o->IntersectFrustumWaterPlane(*sky, pts);
  EXPECT_TRUE(pts.empty());
  // A top-down camera (a minimap) is served: its forward is never exactly vertical in float.
  Camera* down = makeCamera("Down", vec3(0, 40, 0), vec3(90, 0, 0));
  o->PreRender(*down);
  EXPECT_EQ(o->lastSkip(), ocean::GridSkip::None);
  EXPECT_TRUE(finite(ShaderGlobals::getMatrix("qv_InvView")));
  const mat4 M = ShaderGlobals::getMatrix("qv_InvView");
  for (int i = 0; i < 4; ++i) {
    const vec4 c = ShaderGlobals::getVector("qv_ViewCorner" + std::to_string(i));
    EXPECT_NEAR((M * vec4(vec3(c), 1)).y, 0.0f, 1e-3f) << i;
  }
}

TEST_F(OceanTest, MainCameraOnlyLeavesOtherCamerasWithTheMainCamerasCorners) {
  Ocean* o = makeOcean(0);
  Camera* main = makeCamera("Main", vec3(0, 5, 0), vec3(20, 0, 0), "MainCamera");
  Camera* minimap = makeCamera("Minimap", vec3(30, 80, 10), vec3(60, 45, 0));
  world.step(0.02f);
  call(o, "MainCameraOnly", {true});
  o->PreRender(*main);
  const vec4 corners[2] = {ShaderGlobals::getVector("qv_ViewCorner0"), ShaderGlobals::getVector("qv_ViewCorner2")};
  o->PreRender(*minimap);
  // The skip leaves the globals alone, so the minimap draws the grid laid out for the main camera.
  EXPECT_EQ(o->lastSkip(), ocean::GridSkip::NotMainCamera);
  EXPECT_EQ(ShaderGlobals::getVector("qv_ViewCorner0"), corners[0]);
  EXPECT_EQ(ShaderGlobals::getVector("qv_ViewCorner2"), corners[1]);
  // Off again: the minimap gets its own.
  call(o, "MainCameraOnly", {false});
  o->PreRender(*minimap);
  EXPECT_EQ(o->lastSkip(), ocean::GridSkip::None);
  EXPECT_NE(ShaderGlobals::getVector("qv_ViewCorner0"), corners[0]);
}

TEST_F(OceanTest, SceneViewCameraRendersWithTheFixedFarPlaneAndGetsItsOwnBack) {
  Ocean* o = makeOcean(0);
  Camera* debug = makeCamera("Debug", vec3(0, 20, 0), vec3(30, 0, 0));
  Camera* game = makeCamera("Main", vec3(0, 5, 0), vec3(20, 0, 0), "MainCamera");
  debug->farClipPlane = 5000;
  game->farClipPlane = 3000;
  // This static member outlives the test's world, so it is reset at the end; otherwise later tests
  // would see a camera that is gone.
  Ocean::sceneViewCamera = debug;
  world.step(0.02f);
  // PreRender stores the camera's own far plane and puts the fixed one, 1000 by default, in its
  // place. PostRender puts the stored value back, so the two calls have to come as a pair around a
  // render.
  o->PreRender(*debug);
  EXPECT_EQ(debug->farClipPlane, 1000.0f);
  EXPECT_EQ(o->farPlaneDuringRendering, 5000.0f);
  o->PostRender(*debug);
  EXPECT_EQ(debug->farClipPlane, 5000.0f);
  // Game cameras are never changed.
  o->PreRender(*game);
  o->PostRender(*game);
  EXPECT_EQ(game->farClipPlane, 3000.0f);
  // Switched off: left alone.
  o->sceneCameraFixFarPlane = false;
  o->PreRender(*debug);
  EXPECT_EQ(debug->farClipPlane, 5000.0f);
  o->PostRender(*debug);
  EXPECT_EQ(debug->farClipPlane, 5000.0f);
  Ocean::sceneViewCamera = nullptr;
}

TEST_F(OceanTest, OceanCameraAsksForExactlyDepthAndNormals) {
  Entity* e = world.createEntity("Cam");
  auto* oc = e->addComponent<OceanCamera>();
  // The test adds no Camera itself: adding OceanCamera has brought one along.
  Camera* cam = e->getComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  // Starting with both flags set tells an assignment from an added flag: the plain depth request
  // must be gone after the step.
  cam->depthTextureMode = kDepthTexture | kDepthNormals;
  world.step(0.02f);
  EXPECT_EQ(oc->cam.get(), cam);
  EXPECT_EQ(cam->depthTextureMode, kDepthNormals);
}

TEST_F(OceanTest, AnEnabledOceanIsTheWaterTheBoatsFloatOn) {
  Ocean* o = makeOcean(0.5f);
  world.step(0.05f);
  EXPECT_EQ(WaterSurface::active(), o);
  const vec3 p(12, 40, -3);
  // Boats ask through the static WaterSurface, which must give the same height as the ocean
  // itself.
  EXPECT_EQ(WaterSurface::height(p), o->GetHeightAt(p));
  o->setEnabled(false);
  EXPECT_NE(WaterSurface::active(), o);
  o->setEnabled(true);
  EXPECT_EQ(WaterSurface::active(), o);
  // Destroying an enabled ocean must also withdraw it, or the active water would point at a dead
  // object.
  world.destroyImmediate(&o->entity());
  EXPECT_EQ(WaterSurface::active(), nullptr);
}
