// The caustics effect: its settings, the scrolling patterns and the values it publishes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameTypes.h"
#include "game/ocean/CausticsImageEffect.h"
#include "game/ocean/OceanAssets.h"
#include "platform/core/World.h"
#include "platform/render/Shader.h"

using namespace iw;

namespace {

// The scroll test compares floats with EXPECT_EQ, so the conversion is a float constant; a double
// factor could round the angle differently.
constexpr float kDeg = 0.017453292f;

// Builds one tilted camera entity carrying the effect, with a material that has the pattern
// textures. The world is not stepped here, so a test can change settings before the effect's first
// update.
class CausticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    // Shader globals outlive a test's World, so they are cleared here and in TearDown; otherwise
    // the has() checks could see values left by another test.
    ShaderGlobals::clear();
    Entity* e = world.createEntity("Camera");
    e->setPosition(vec3(1, 6, -3));
    e->setEulerAngles(vec3(25, 40, 0));
    // No Camera is added by hand: adding the effect has to bring one, which is fetched below.
    fx = e->addComponent<CausticsImageEffect>();
    fx->mat = ocean::makeCausticsMaterial();
    cam = e->getComponent<Camera>();
    cam->setAspect(16.0f / 9.0f);
  }
  void TearDown() override { ShaderGlobals::clear(); }

  // Finds an operation by name and argument count, so one name serves as setter with one argument
  // and as getter with none. An unknown operation fails the test but still returns an empty Value,
  // so the caller runs on.
  Value call(const std::string& op, std::vector<Json> args = {}) {
    const OpInfo* info = fx->typeInfo().findOp(op, int(args.size()));
    if (!info) ADD_FAILURE() << "no operation " << op;
    return info ? info->call(fx, args, nullptr) : Value::none();
  }

  World world;
  CausticsImageEffect* fx = nullptr;
  Camera* cam = nullptr;
};

}  // namespace

TEST_F(CausticsTest, RequiresACameraAndFindsItAtStart) {
  ASSERT_NE(cam, nullptr);
  world.step(0.02f);
  EXPECT_EQ(fx->cam.get(), cam);
}

TEST_F(CausticsTest, WriteOperationsClamp) {
  struct Case {
    const char* op;
    float written, stored;
  };
  const Case cases[] = {{"PatternAngle1", -30, 0}, {"PatternAngle0", 400, 360}, {"PatternAngle0", 90, 90},
                        {"PatternSpeed0", -1, 0},  {"PatternSpeed1", 2.5f, 2.5f}};
  for (const Case& c : cases) {
    call(c.op, {c.written});
    EXPECT_EQ(float(call(c.op).f), c.stored) << c.op << "(" << c.written << ")";
  }
}

TEST_F(CausticsTest, PatternsScrollInTheirOwnDirectionsAndStandStillWhenPaused) {
  fx->patternAngle0 = 30;
  const float dt = 0.05f;
  world.step(dt);
  world.step(dt);
  auto expected = [&](float angle, float speed) {
    const float a = angle * kDeg;
    // The step is added twice rather than doubled, in the order the effect accumulates it, so that
    // rounding agrees exactly.
    const vec2 step = (vec2(std::cos(a), std::sin(a)) * speed) * dt;
    return (vec2(0) + step) + step;
  };
  EXPECT_EQ(fx->patternOffset0, expected(30, 1));
  // Pattern 1 was left alone, so 100 degrees and speed 0.5 are its defaults.
  EXPECT_EQ(fx->patternOffset1, expected(100, 0.5f));
  const vec2 frozen = fx->patternOffset0;
  world.setTimeScale(0);
  world.step(dt);
  EXPECT_EQ(fx->patternOffset0, frozen);
}

TEST_F(CausticsTest, SendParamsPublishesCameraMatricesAndTheSunsHeight) {
  world.step(0.05f);
  Entity* sunEntity = world.createEntity("Sun");
  Light* sun = sunEntity->addComponent<Light>();
  struct Case {
    const char* what;
    bool hasSun;
    vec3 euler;
    float zenith;
  };
  // The expected value is the downward part of the light's forward, floored at 0: 30 degrees up
  // gives sin 30 = 0.5, while -20 would give about -0.34 and is published as 0.
  const Case cases[] = {
      {"sun straight down", true, {90, 0, 0}, 1.0f},
      {"sun on the horizon", true, {0, 0, 0}, 0.0f},
      {"sun below the horizon", true, {-20, 0, 0}, 0.0f},
      {"sun 30 degrees up", true, {30, 0, 0}, -(quatFromEuler(vec3(30, 0, 0)) * kForward).y},
      {"no sun", false, {0, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    sunEntity->setEulerAngles(c.euler);
    fx->sun = c.hasSun ? Ref<Light>(sun) : Ref<Light>();
    fx->SendParamsToShader();
    EXPECT_FLOAT_EQ(ShaderGlobals::getFloat("qv_ZenithScalar"), c.zenith) << c.what;
  }
  const mat4 view = cam->worldToCameraMatrix();
  EXPECT_EQ(ShaderGlobals::getVector("qv_ViewSpaceUpDir"), vec4(vec3(view * vec4(0, 1, 0, 0)), 0));
  EXPECT_EQ(ShaderGlobals::getMatrix("qv_InvViewProj"), glm::inverse(cam->projectionMatrix() * view));
  // Pattern offsets are the scroll offsets times each texture's scale.
  Material* m = fx->mat.get();
  const vec2 s0 = m->getTextureScale("qv_Pattern0"), s1 = m->getTextureScale("qv_Pattern1");
  EXPECT_EQ(m->getTextureOffset("qv_Pattern0"), vec2(fx->patternOffset0.x * s0.x, fx->patternOffset0.y * s0.y));
  EXPECT_EQ(m->getTextureOffset("qv_Pattern1"), vec2(fx->patternOffset1.x * s1.x, fx->patternOffset1.y * s1.y));
}

TEST_F(CausticsTest, AMaterialWithoutThePatternGetsNothing) {
  // Nothing clears the globals after this step, so the checks below also need the step itself to
  // publish none of them.
  world.step(0.05f);
  fx->mat = std::make_shared<Material>(Shader::find("caustics"));
  fx->SendParamsToShader();
  EXPECT_FALSE(ShaderGlobals::has("qv_ZenithScalar"));
  EXPECT_FALSE(ShaderGlobals::has("qv_InvViewProj"));
  fx->mat = nullptr;
  fx->SendParamsToShader();
  EXPECT_FALSE(ShaderGlobals::has("qv_ViewSpaceUpDir"));
}
