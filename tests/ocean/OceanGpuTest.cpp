// The ocean on the GPU: its shaders build, the vertex stage lifts the grid to exactly the
// height GetHeightAt reports, and a rendered frame shows water everywhere below the horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/GameTypes.h"
#include "game/ocean/Ocean.h"
#include "game/ocean/OceanAssets.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Window.h"

using namespace iw;

namespace {

// Holds the one GL window in a function-local static, so it is shared by the tests and lives until
// the program ends. It is returned by reference because SetUpTestSuite fills it in; it stays null
// when no context can be made.
std::unique_ptr<Window>& window() {
  static std::unique_ptr<Window> w;
  return w;
}

class OceanGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (window()) return;
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.width = 320;
    o.height = 180;
    std::string err;
    window() = Window::create(o, &err);
    if (!window()) std::fprintf(stderr, "no GL window: %s\n", err.c_str());
  }
  void SetUp() override {
    if (!window()) GTEST_SKIP() << "no OpenGL ES 3 context here";
    registerAllTypes();
    ShaderGlobals::clear();
    render = std::make_unique<RenderSystem>(world, window().get());
    world.addSystem(*render, SystemPhase::Render);
  }
  void TearDown() override {
    if (render) world.removeSystem(render.get());
    ShaderGlobals::clear();
  }

  World world;
  std::unique_ptr<RenderSystem> render;
};

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// check for that.
std::string readShaderFile(const std::string& name) {
  std::ifstream in(std::string(IW_ASSET_DIR) + "/shaders/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes one coordinate of the provoking vertex's world position, as a 24-bit fraction of a
// known range, so the read-back is exact to far below the tolerance.
const char* kProbeFrag = R"(#version 300 es
#include "include/common.glsl"
flat in vec3 v_probe;
out vec4 fragColor;
uniform float u_component;
uniform vec4 u_range;  // lo, 1 / (hi - lo)
void main() {
  float v = u_component < 0.5 ? v_probe.x : (u_component < 1.5 ? v_probe.y : v_probe.z);
  float t = clamp((v - u_range.x) * u_range.y, 0.0, 1.0);
  uint u = uint(t * 16777215.0 + 0.5);
  fragColor = vec4(float((u >> 16) & 255u), float((u >> 8) & 255u), float(u & 255u), 255.0) / 255.0;
}
)";

}  // namespace

TEST_F(OceanGpuTest, OceanAndCausticsShadersCompile) {
  for (const char* name : {"ocean", "caustics"}) {
    auto s = Shader::find(name);
    std::string err;
    EXPECT_TRUE(s->compile(&err)) << name << ": " << err;
  }
}

// Draws the ocean with its own vertex shader and a fragment shader that writes out vertex
// positions instead of colours. Three frozen frames deliver x, y and z; each sampled position is
// then put to GetHeightAt, and the drawn y must match the computed height.
TEST_F(OceanGpuTest, DisplacedGridHeightEqualsTheHeightQuery) {
  // The real ocean vertex stage, with its world position handed on unchanged.
  std::string vert = readShaderFile("ocean.vert");
  ASSERT_FALSE(vert.empty());
  const std::string marker = "  v_world = world;";
  const size_t at = vert.find(marker);
  ASSERT_NE(at, std::string::npos);
  // This insertion uses the offset found above, so it comes before the declaration is added: text
  // inserted near the top of the source would shift that offset.
  vert.insert(at + marker.size(), "\n  v_probe = world;");
  // The output is flat because the surface is displaced at vertices only. An interpolated position
  // would lie on a straight triangle between them and miss the curved height the query returns.
  vert.insert(vert.find("out vec3 v_world;"), "flat out vec3 v_probe;\n");
  auto shader = Shader::fromSource("oceanHeightProbe", vert, kProbeFrag);
  std::string err;
  ASSERT_TRUE(shader->compile(&err)) << err;
  auto probe = std::make_shared<Material>(shader);
  probe->setTexture("qv_NormalMap0", ocean::waveNormalTexture(0));  // so the ocean feeds it
  probe->cull = CullMode::Off;

  Entity* oe = world.createEntity("Ocean");
  oe->setPosition(vec3(0, 0.75f, 0));
  auto* o = oe->addComponent<Ocean>();
  o->mat = probe;
  o->windAngle = 20;
  o->waveAngles = vec4(0, 17, 70, 200);
  o->waveScales = vec4(0.5f, 2, 0.4f, 0.3f);
  o->waveExponents = vec4(1, 4, 2, 1.5f);
  o->waveSpeeds = vec4(1, 3, 2, 0.7f);
  o->ScreenSpaceMeshResolutionX(200);

  Entity* ce = world.createEntity("Cam");
  ce->tag = "MainCamera";
  ce->setPosition(vec3(3, 7, -2));
  ce->setEulerAngles(vec3(28, 15, 0));
  auto* cam = ce->addComponent<Camera>();
  cam->farClipPlane = 300;
  cam->clearFlags = ClearFlags::SolidColor;
  // Alpha 0 marks pixels the water did not cover; the probe shader writes alpha 255.
  cam->backgroundColor = Color(0, 0, 0, 0);
  const int W = 96, H = 54;
  cam->targetTexture = std::make_shared<RenderTexture>(W, H);

  world.step(0.5f);  // offsets move on
  // With time stopped, the three passes below draw the same waves from the same camera, so a given
  // pixel shows the same vertex in each image.
  world.setTimeScale(0);
  // One step of the 24-bit code is 800 / 16777215, about 0.00005 units, well under the 0.001
  // tolerance. The probe clamps coordinates outside this range.
  const float lo = -400, hi = 400;
  Image img[3];
  for (int k = 0; k < 3; ++k) {
    probe->setFloat("u_component", float(k));
    probe->setVector("u_range", vec4(lo, 1.0f / (hi - lo), 0, 0));
    world.step(0.02f);
    img[k] = cam->targetTexture->readPixels();
    ASSERT_EQ(img[k].width, W);
  }
  ASSERT_EQ(o->lastSkip(), ocean::GridSkip::None);
  // Reverses the probe's packing: red is the high byte, blue the low one, and the fraction is
  // stretched back over lo to hi.
  auto decode = [&](const Image& im, int x, int y) {
    const uint8_t* p = &im.rgba[size_t(y * im.width + x) * 4];
    const uint32_t u = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    return lo + (hi - lo) * (float(u) / 16777215.0f);
  };
  int checked = 0;
  float worst = 0;
  // Every third pixel both ways gives 32 x 18 = 576 samples, of which more than 200 must hit
  // water. Without that count an empty image would pass.
  for (int y = 0; y < H; y += 3) {
    for (int x = 0; x < W; x += 3) {
      if (img[0].rgba[size_t(y * W + x) * 4 + 3] != 255) continue;
      const vec3 p(decode(img[0], x, y), decode(img[1], x, y), decode(img[2], x, y));
      const float want = o->GetHeightAt(p);
      worst = std::max(worst, std::abs(p.y - want));
      EXPECT_NEAR(p.y, want, 1e-3f) << "pixel " << x << "," << y << " at " << p.x << "," << p.z;
      ++checked;
    }
  }
  EXPECT_GT(checked, 200) << "the water should fill the lower part of the image";
  std::printf("checked %d vertices, largest difference %g\n", checked, double(worst));
}

// Renders a scene from several views over a magenta background and casts a ray through each pixel
// to decide where water is required. Any such pixel that is still magenta counts as a gap.
TEST_F(OceanGpuTest, WaterReachesEveryScreenEdgeBelowTheHorizon) {
  world.loadSceneNow("OceanTest");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const int W = 320, H = 180;
  cam->targetTexture = std::make_shared<RenderTexture>(W, H);
  cam->clearFlags = ClearFlags::SolidColor;
  cam->backgroundColor = Color(1, 0, 1, 1);  // magenta shows any gap
  struct View {
    const char* what;
    vec3 pos, euler;
  };
  const View views[] = {
      {"boat's eye", {0, 2.5f, 0}, {4, 30, 0}},
      {"high above", {0, 120, 0}, {55, 10, 0}},
      {"horizon", {0, 4, 0}, {0, 200, 0}},
      {"into the sun", {0, 3, 0}, {0, 30, 0}},
  };
  for (const View& v : views) {
    cam->entity().setPosition(v.pos);
    cam->entity().setEulerAngles(v.euler);
    for (int i = 0; i < 3; ++i) world.step(1.0f / 30);
    const Image img = cam->targetTexture->readPixels();
    ASSERT_EQ(img.width, W);
    // Every pixel of the bottom rows is water, and no pixel below the horizon is background.
    int gaps = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        // A point 10 units out through the pixel's centre, minus the camera position, gives the
        // pixel's ray. Image row y is paired with viewport height y, so row 0 is taken as the
        // bottom.
        const vec3 world = cam->viewportToWorldPoint(vec3((x + 0.5f) / W, (y + 0.5f) / H, 10.0f));
        // With a unit direction, pos.y / -dir.y is the ray's length down to y = 0: from 120 up
        // with dir.y = -0.5 it is 240. Nearly level rays are left out by the -0.02 limit.
        const vec3 dir = glm::normalize(world - v.pos);
        // Only rays that meet the base plane well before the far plane must see water.
        if (dir.y > -0.02f || (v.pos.y / -dir.y) > cam->farClipPlane * 0.9f) continue;
        const uint8_t* p = &img.rgba[size_t(y * W + x) * 4];
        // The small margins let a background pixel count even if its stored bytes are slightly off
        // pure magenta.
        if (p[0] > 250 && p[1] < 5 && p[2] > 250) ++gaps;
      }
    }
    EXPECT_EQ(gaps, 0) << v.what;
  }
}

// Debug drawing marks the projector's corner rays with thin lines and the slab points with
// small spheres: seen from the main camera, whose near plane they start on, the view stays the water's.
TEST_F(OceanGpuTest, DebugRaysAreThinLines) {
  world.loadSceneNow("OceanTest");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const int W = 320, H = 180;
  cam->targetTexture = std::make_shared<RenderTexture>(W, H);
  cam->entity().setPosition(vec3(0, 2.5f, 0));
  cam->entity().setEulerAngles(vec3(4, 30, 0));
  Ocean::DebugMode = true;
  for (int i = 0; i < 3; ++i) world.step(1.0f / 30);
  Ocean::DebugMode = false;
  const Image img = cam->targetTexture->readPixels();
  ASSERT_EQ(img.width, W);
  // Pixels of exactly one of the four ray colours (the unlit debug colours).
  int ray = 0;
  for (size_t i = 0; i < size_t(W * H); ++i) {
    const uint8_t* p = &img.rgba[i * 4];
    const auto is = [&](int r, int g, int b) { return p[0] == r && p[1] == g && p[2] == b; };
    ray += is(255, 0, 0) || is(0, 255, 0) || is(0, 0, 255) || is(0, 0, 0);
  }
  EXPECT_LT(ray, W * H / 50) << ray << " of " << W * H << " pixels";
}
