// Picture tests: small scenes drawn offscreen through the real GL ES renderer (llvmpipe under
// SDL_VIDEODRIVER=offscreen), checked pixel by pixel with generous tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Shader.h"
#include "platform/render/Window.h"
#include "tests/support/TestOutput.h"

using namespace iw;

namespace {

std::unique_ptr<Window>& sharedWindow() {
  static std::unique_ptr<Window> w;
  return w;
}

class Picture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = 160;
    o.height = 120;
    o.hidden = true;
    o.vsync = false;
    std::string err;
    sharedWindow() = Window::create(o, &err);
    ASSERT_NE(sharedWindow(), nullptr) << err;
  }
  static void TearDownTestSuite() {
    Shader::clearCache();
    Material::clearCache();
    Texture::clearCache();
    MeshLibrary::clear();
    sharedWindow().reset();
  }

  void SetUp() override {
    ASSERT_NE(sharedWindow(), nullptr);
    registerRenderTypes();
    world = std::make_unique<World>(IW_ASSET_DIR);
    rs = std::make_unique<RenderSystem>(*world, sharedWindow().get());
    world->addSystem(*rs, SystemPhase::Render);
  }
  void TearDown() override {
    rs.reset();
    world.reset();
  }

  // Camera 5 units back looking at the origin, a sun from the upper left behind the camera.
  Camera* basicScene(Color cubeColor) {
    Entity* cam = world->createEntity("Cam");
    cam->tag = "MainCamera";
    cam->setPosition({0, 1.5f, -5});
    cam->lookAt({0, 0, 0});
    Camera* c = cam->addComponent<Camera>();
    Entity* sun = world->createEntity("Sun");
    sun->setEulerAngles({40, 30, 0});
    sun->addComponent<Light>()->intensity = 1.0f;
    Entity* cube = world->createEntity("Cube");
    cube->setEulerAngles({0, 30, 0});
    auto* r = cube->addComponent<MeshRenderer>();
    r->meshName = "cube";
    r->material()->setColor(cubeColor);
    return c;
  }

  Image frame() {
    world->step(1.0f / 60.0f);
    return rs->readScreen();
  }

  std::unique_ptr<World> world;
  std::unique_ptr<RenderSystem> rs;
};

bool reddish(Color c) { return c.r > 0.35f && c.r > c.g + 0.2f && c.r > c.b + 0.2f; }

}  // namespace

TEST_F(Picture, LitCubeOnSky) {
  basicScene(Color(0.9f, 0.15f, 0.1f, 1));
  const Image img = frame();
  ASSERT_EQ(img.width, 160);
  ASSERT_EQ(img.height, 120);
  img.savePng(test::outputPath("picture_lit_cube.png"));  // left in the build tree to look at
  const Color centre = img.pixel(80, 60);
  EXPECT_TRUE(reddish(centre)) << centre.r << " " << centre.g << " " << centre.b;
  // Top corners are sky above the horizon: blue over red.
  const Color top = img.pixel(2, 117);
  EXPECT_GT(top.b, top.r + 0.2f) << top.r << " " << top.g << " " << top.b;
  EXPECT_GT(rs->stats().drawCalls, 1);  // cube and sky
  // The lit and the shaded side of the cube differ.
  const Color left = img.pixel(73, 60), right = img.pixel(87, 60);
  EXPECT_GT(std::abs(left.r - right.r), 0.05f);
}

TEST_F(Picture, SolidClearAndNoLightIsDark) {
  Camera* c = basicScene(Color(0.9f, 0.15f, 0.1f, 1));
  c->clearFlags = ClearFlags::SolidColor;
  c->backgroundColor = Color(0, 1, 0, 1);
  const Image img = frame();
  const Color corner = img.pixel(1, 1);
  EXPECT_NEAR(corner.g, 1.0f, 0.02f);
  EXPECT_NEAR(corner.r, 0.0f, 0.02f);
  // Without a sun only the ambient lights it: much darker.
  const float lit = img.pixel(80, 60).r;
  world->find("Sun")->setActive(false);
  const float ambientOnly = frame().pixel(80, 60).r;
  EXPECT_LT(ambientOnly, lit - 0.1f);
}

TEST_F(Picture, RenderTextureCameraAndImageEffect) {
  Camera* c = basicScene(Color(0.9f, 0.15f, 0.1f, 1));
  // A second camera draws the same view into a texture, as the minimap does.
  Entity* mini = world->createEntity("Mini");
  mini->setPosition(c->entity().position());
  mini->setRotation(c->entity().rotation());
  Camera* mc = mini->addComponent<Camera>();
  mc->targetTexture = std::make_shared<RenderTexture>(64, 48);
  mc->depth = -1;

  // An effect that inverts the main camera's image.
  struct Invert : ImageEffect {
    std::shared_ptr<Material> mat;
    void onRenderImage(RenderTexture& src, RenderTexture* dst) override { RenderSystem::blit(&src, dst, mat.get()); }
  };
  auto* fx = c->entity().addComponent<Invert>();
  fx->mat = std::make_shared<Material>(Shader::fromSource("invert", R"(#version 300 es
#include "include/common.glsl"
#include "include/fullscreen.glsl"
)", R"(#version 300 es
#include "include/common.glsl"
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, v_uv); fragColor = vec4(1.0 - c.rgb, 1.0); }
)"));
  const Image img = frame();
  const Color centre = img.pixel(80, 60);
  // Inverted red is cyan.
  EXPECT_GT(centre.g, centre.r + 0.2f) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_GT(centre.b, centre.r + 0.2f);
  const Image tex = mc->targetTexture->readPixels();
  ASSERT_EQ(tex.width, 64);
  EXPECT_TRUE(reddish(tex.pixel(32, 24)));
}

TEST_F(Picture, GlobalPropertiesReachShadersAndBrokenShadersAreReported) {
  Camera* c = basicScene(Color(1, 1, 1, 1));
  c->clearFlags = ClearFlags::SolidColor;
  c->backgroundColor = Color(0, 0, 0, 1);
  auto shader = Shader::fromSource("globalTint", R"(#version 300 es
#include "include/common.glsl"
in vec3 a_position;
void main() { gl_Position = iw_viewProj * iw_model * vec4(a_position, 1.0); }
)", R"(#version 300 es
#include "include/common.glsl"
uniform vec3 qv_TestTint;
uniform float u_gain;
out vec4 fragColor;
void main() { fragColor = vec4(qv_TestTint * u_gain, 1.0); }
)");
  auto m = std::make_shared<Material>(shader);
  m->setFloat("u_gain", 0.5f);
  world->find("Cube")->getComponent<MeshRenderer>()->setSharedMaterial(m);
  ShaderGlobals::setVector("qv_TestTint", vec4(0, 1, 0.5f, 0));  // a vec4 into a vec3 uniform
  const Color centre = frame().pixel(80, 60);
  EXPECT_NEAR(centre.r, 0.0f, 0.02f);
  EXPECT_NEAR(centre.g, 0.5f, 0.02f);
  EXPECT_NEAR(centre.b, 0.25f, 0.02f);
  ShaderGlobals::clear();

  auto broken = Shader::fromSource("broken", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
                                   "#version 300 es\nprecision highp float;\nout vec4 o;\nvoid main() { o = nope; }\n");
  std::string err;
  EXPECT_FALSE(broken->compile(&err));
  EXPECT_NE(err.find("broken.frag:4"), std::string::npos) << err;
}

TEST_F(Picture, DepthNormalsTextureAndQueuedDraws) {
  Camera* c = basicScene(Color(0.9f, 0.15f, 0.1f, 1));
  c->depthTextureMode = kDepthNormals;
  // A queued draw for this camera only: a sphere to the left.
  auto sphere = makeSphere(0.5f);
  auto mat = Material::create("unlit");
  mat->setColor(Color(0, 0, 1, 1));
  RenderHook hook = rs->addPreCull([&](Camera& cam) {
    rs->drawMesh(sphere, glm::translate(mat4(1), vec3(1.6f, 0, 0)), mat, 0, &cam);
  });
  // The scene's size where the quality asks for it, half of it at the levels that save the fill.
  const int before = Quality::current();
  Image img;
  for (int q : {3, 2}) {
    Quality::setAutomatic(q);
    img = frame();
    ASSERT_NE(c->depthNormalsTexture(), nullptr);
    const Image dn = c->depthNormalsTexture()->readPixels();
    const QualityLevel& ql = Quality::level();
    const int w = int(std::lround(std::lround(160 * ql.resolutionScale) * ql.depthNormalsScale));
    ASSERT_EQ(dn.width, w) << Quality::level().name;
    // Cube depth is a small fraction of the far plane; empty pixels read as far.
    const Color onCube = dn.pixel(w / 2, w * 3 / 8), empty = dn.pixel(1, dn.height - 2);
    const float dCube = onCube.b + onCube.a / 255.0f, dEmpty = empty.b + empty.a / 255.0f;
    EXPECT_GT(dCube, 0.0f);
    EXPECT_LT(dCube, 0.02f);
    EXPECT_GT(dEmpty, 0.99f);
  }
  Quality::setAutomatic(before);
  // The sphere lands where the camera maths says it does (world +x is screen right).
  const vec3 s = c->worldToScreenPoint({1.6f, 0, 0});
  const Color blue = img.pixel(int(s.x), int(s.y));
  EXPECT_GT(blue.b, 0.8f);
  EXPECT_LT(blue.r, 0.2f);
}

// A fuller scene at a real size, written to render_showcase.png for a look; checks that blended
// materials mix with what lies behind them and that the sun shows in the sky.
TEST_F(Picture, ShowcaseBlendsAndSun) {
  Entity* camE = world->createEntity("Cam");
  camE->setPosition({0, 2.2f, -7});
  camE->lookAt({0, 0.6f, 0});
  Camera* cam = camE->addComponent<Camera>();
  cam->targetTexture = std::make_shared<RenderTexture>(640, 360);
  cam->fieldOfView = 55;

  Entity* envE = world->createEntity("Env");
  auto* env = envE->addComponent<Environment>();
  env->fogMode = FogMode::Linear;
  env->fogStart = 20;
  env->fogEnd = 120;
  env->fogColor = env->skyHorizon;
  Entity* sun = world->createEntity("Sun");
  sun->setEulerAngles({12, -160, 0});  // low, ahead and to the left: visible in the picture
  sun->addComponent<Light>()->color = Color(1, 0.92f, 0.8f, 1);

  auto add = [&](const char* name, const char* mesh, vec3 pos, vec3 euler, vec3 scale, const char* material, Color c) {
    Entity* e = world->createEntity(name);
    e->setPosition(pos);
    e->setEulerAngles(euler);
    e->setLocalScale(scale);
    auto* r = e->addComponent<MeshRenderer>();
    r->meshName = mesh;
    r->materialName = material;
    r->prepareForDraw();
    r->material()->setColor(c);
    return r;
  };
  auto* ground = add("Ground", "plane", {0, 0, 0}, {0, 0, 0}, {6, 1, 6}, "lit", Color(0.55f, 0.6f, 0.5f, 1));
  ground->material()->setMainTexture(Texture::find("checker"));
  ground->material()->setTextureScale("_MainTex", {12, 12});
  auto* hull = add("Hull", "hull", {-1.8f, 0.6f, 0.5f}, {0, 35, 0}, {1, 1, 1}, "lit", Color(0.92f, 0.92f, 0.95f, 1));
  auto deck = Material::create("lit");
  deck->setColor(Color(0.55f, 0.35f, 0.2f, 1));
  hull->setSharedMaterials({hull->sharedMaterial(), deck});
  add("Shiny", "sphere", {0.6f, 0.75f, 0.2f}, {0, 0, 0}, vec3(1.5f), "lit", Color(0.15f, 0.35f, 0.9f, 1))
      ->material()->setFloat("_Glossiness", 0.9f);
  add("Capsule", "capsule", {2.0f, 1.0f, 1.2f}, {0, 0, 20}, {1, 1, 1}, "lit", Color(0.95f, 0.75f, 0.15f, 1));
  add("Drum", "cylinder", {1.5f, 0.5f, -1.2f}, {0, 0, 0}, {0.8f, 0.5f, 0.8f}, "lit", Color(0.8f, 0.2f, 0.15f, 1));
  add("Glass", "sphere", {-0.3f, 0.6f, -2.2f}, {0, 0, 0}, vec3(1.2f), "transparent", Color(0.3f, 1.0f, 0.4f, 0.45f));
  add("Glow", "sphere", {1.1f, 1.9f, -0.8f}, {0, 0, 0}, vec3(0.5f), "additive", Color(1.0f, 0.5f, 0.1f, 1));
  Entity* lamp = world->createEntity("Lamp");
  lamp->setPosition({1.1f, 1.9f, -0.8f});
  auto* pl = lamp->addComponent<Light>();
  pl->type = LightType::Point;
  pl->color = Color(1, 0.55f, 0.2f, 1);
  pl->intensity = 1.5f;
  pl->range = 4;

  world->step(1.0f / 60.0f);
  const Image img = cam->targetTexture->readPixels();
  ASSERT_EQ(img.width, 640);
  img.savePng(test::outputPath("render_showcase.png"));

  // The glass sphere: greener than the ground beside it, yet the ground still shows through.
  const vec3 g = cam->worldToScreenPoint({-0.3f, 0.6f, -2.2f});
  const Color glass = img.pixel(int(g.x), int(g.y));
  EXPECT_GT(glass.g, glass.r + 0.1f) << glass.r << " " << glass.g << " " << glass.b;
  EXPECT_LT(glass.g, 0.95f);
  // The sun's disc is near white, brighter than the sky around it.
  const vec3 sunScreen = cam->worldToScreenPoint(camE->position() - sun->forward() * 500.0f);
  ASSERT_GT(sunScreen.z, 0);
  const Color disc = img.pixel(int(sunScreen.x), int(sunScreen.y));
  const Color away = img.pixel(int(sunScreen.x) + 60, int(sunScreen.y) + 40);
  EXPECT_GT(disc.r + disc.g + disc.b, 2.7f);
  EXPECT_GT(disc.r + disc.g + disc.b, away.r + away.g + away.b + 0.3f);
}

// Blended surfaces are drawn back to front whatever order they were made in: the nearer
// pane's colour lies on top. Both colour orders, so neither tint can pass by itself.
TEST_F(Picture, TransparentPanesDrawFarthestFirst) {
  struct Case {
    const char* name;
    Color nearColor, farColor;
    bool nearIsRed;
  };
  for (const Case& c : {Case{"red near", Color(1, 0, 0, 0.5f), Color(0, 0, 1, 0.5f), true},
                        Case{"blue near", Color(0, 0, 1, 0.5f), Color(1, 0, 0, 0.5f), false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Entity* cam = world->createEntity("Cam");
    cam->setPosition({0, 0, -5});
    cam->lookAt({0, 0, 0});
    Camera* camera = cam->addComponent<Camera>();
    auto pane = [&](const char* name, float z, float size, Color color, bool blended) {
      Entity* e = world->createEntity(name);
      e->setPosition({0, 0, z});
      e->setLocalScale({size, size, 0.05f});
      auto* r = e->addComponent<MeshRenderer>();
      r->meshName = "cube";
      auto m = Material::create("unlit");
      m->setColor(color);
      if (blended) {
        m->blend = BlendMode::Transparent;
        m->depthWrite = false;
        m->renderQueue = kQueueTransparent;
      }
      r->setSharedMaterials({m});
    };
    // Made nearest first, so drawing in the order made would be wrong.
    pane("Near", -2, 1, c.nearColor, true);
    pane("Far", 2, 3, c.farColor, true);
    pane("Backdrop", 5, 30, Color(0, 0, 0, 1), false);
    const Image img = frame();
    const vec3 mid = camera->worldToScreenPoint({0, 0, -2});
    const Color p = img.pixel(int(mid.x), int(mid.y));
    // Far then near over black: the near colour at 0.5, the far one at 0.25.
    const float nearPart = c.nearIsRed ? p.r : p.b, farPart = c.nearIsRed ? p.b : p.r;
    EXPECT_NEAR(nearPart, 0.5f, 0.08f) << p.r << " " << p.g << " " << p.b;
    EXPECT_NEAR(farPart, 0.25f, 0.08f) << p.r << " " << p.g << " " << p.b;
  }
}

// Every shader file of the game compiles and links on the GL ES driver, with its includes.
TEST_F(Picture, EveryShaderAssetCompiles) {
  int count = 0;
  for (auto& f : std::filesystem::directory_iterator(std::string(IW_ASSET_DIR) + "/shaders")) {
    if (f.path().extension() != ".vert") continue;
    const std::string name = f.path().stem().string();
    std::string err;
    EXPECT_TRUE(Shader::find(name)->compile(&err)) << name << ": " << err;
    ++count;
  }
  EXPECT_GE(count, 7);
  // Every material asset names a shader that exists.
  for (auto& f : std::filesystem::directory_iterator(std::string(IW_ASSET_DIR) + "/shaders/materials")) {
    if (f.path().extension() != ".json") continue;
    auto m = Material::create(f.path().stem().string());
    ASSERT_NE(m, nullptr) << f.path();
    std::string err;
    EXPECT_TRUE(m->shader()->compile(&err)) << f.path() << ": " << err;
  }
}
