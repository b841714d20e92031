/*
 * Runs the renderer with a null window, so no GL context is needed: a world is stepped and the
 * tests look at what the cameras, hooks, effects and culling left behind. The results come from
 * logs filled by callbacks, from the frame's stats and from the lists of enabled cameras and
 * lights. Cameras are ordered by depth, and each runs its hooks and effects before the next one
 * starts. Other cases load render components from a scene file and read and write material
 * properties. The shader, material and texture caches are shared by the whole process, so the
 * scene test clears them when it is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Shader.h"

using namespace iw;

namespace {

// Records what the renderer hands an effect.
class RecordingEffect : public ImageEffect {
 public:
  // Borrowed from the test, which must set it before the first frame: it is used unchecked, while
  // gotDst may stay null.
  std::vector<std::pair<int, int>>* calls = nullptr;
  bool* gotDst = nullptr;
  void onRenderImage(RenderTexture& src, RenderTexture* dst) override {
    calls->push_back({src.width(), src.height()});
    if (gotDst) *gotDst = dst != nullptr;
    RenderSystem::blit(&src, dst);
  }
};

// The world is declared before the render system, which takes a reference to it, so it is built
// first and destroyed last. 320x200 stands in for the window's size and is what the effects see as
// their source.
struct Headless {
  World world{IW_ASSET_DIR};
  RenderSystem rs{world, nullptr, 320, 200};
  Headless() {
    registerRenderTypes();
    world.addSystem(rs, SystemPhase::Render);
  }
  Camera* camera(const char* name, float depth) {
    Entity* e = world.createEntity(name);
    Camera* c = e->addComponent<Camera>();
    c->depth = depth;
    return c;
  }
};

}  // namespace

TEST(RenderHeadless, HooksRunPerCameraInDepthOrder) {
  Headless h;
  Camera* late = h.camera("Late", 5);
  Camera* early = h.camera("Early", -1);
  Camera* off = h.camera("Off", 0);
  // Its depth of 0 lies between -1 and 5, so if it were drawn, its entries would appear in the
  // middle of the log.
  off->setEnabled(false);
  std::vector<std::string> log;
  RenderHook pre = h.rs.addPreCull([&](Camera& c) {
    log.push_back("pre " + c.entity().name);
    // The current camera is set only while one is being drawn; after the step it is null again.
    EXPECT_EQ(h.rs.currentCamera(), &c);
  });
  RenderHook post = h.rs.addPostRender([&](Camera& c) { log.push_back("post " + c.entity().name); });
  h.world.step(0.016f);
  // Early was created second but has the lower depth, so -1 goes before 5. A camera's post hook
  // runs before the next camera's pre hook.
  EXPECT_EQ(log, (std::vector<std::string>{"pre Early", "post Early", "pre Late", "post Late"}));
  EXPECT_EQ(h.rs.stats().cameras, 2);
  EXPECT_EQ(h.rs.currentCamera(), nullptr);
  (void)late;
  (void)early;

  // A dropped hook stops at once, even when it is dropped by another hook mid-frame.
  log.clear();
  // This runs in Early's pre-cull, so even Early's own post hook, due later in that frame, must
  // not fire. It runs again for Late, where resetting an empty hook does nothing.
  RenderHook dropper = h.rs.addPreCull([&](Camera&) { post.reset(); });
  h.world.step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"pre Early", "pre Late"}));
  EXPECT_FALSE(post);
  pre.reset();
  dropper.reset();
  log.clear();
  h.world.step(0.016f);
  EXPECT_TRUE(log.empty());
}

TEST(RenderHeadless, HookOutlivingTheSystemIsHarmless) {
  // Declared outside the block so that it outlives the system it was registered with. The handle
  // then has to read as empty, and a reset must not reach into the destroyed system.
  RenderHook keep;
  {
    Headless h;
    keep = h.rs.addPreCull([](Camera&) {});
    EXPECT_TRUE(keep);
  }
  EXPECT_FALSE(keep);
  keep.reset();
}

// Each world's renderer keeps that world's cameras and lights only. One added late takes in what
// is already enabled; one that dies first leaves the world, which then draws with nobody.
TEST(RenderHeadless, ListsArePerWorldAndTheSystemComesAndGoesWithItsOwner) {
  registerRenderTypes();
  World a{IW_ASSET_DIR};
  Entity* camA = a.createEntity("A");
  camA->tag = "MainCamera";
  Camera* ca = camA->addComponent<Camera>();
  a.createEntity("Sun")->addComponent<Light>();
  auto rsA = std::make_unique<RenderSystem>(a, nullptr, 64, 64);
  // Construction alone does not join the world; the camera and the light made above are picked up
  // by addSystem.
  EXPECT_EQ(rsA->addedTo(), nullptr);
  a.addSystem(*rsA, SystemPhase::Render);
  EXPECT_EQ(rsA->enabledCameras(), std::vector<Camera*>{ca});
  EXPECT_EQ(rsA->enabledLights().size(), 1u);
  {
    World b{IW_ASSET_DIR};
    RenderSystem rsB{b, nullptr, 64, 64};
    b.addSystem(rsB, SystemPhase::Render);
    // The other way round from world a: here the system is there first, and the camera enters its
    // list on being enabled.
    Entity* camB = b.createEntity("B");
    camB->tag = "MainCamera";
    Camera* cb = camB->addComponent<Camera>();
    EXPECT_EQ(rsB.enabledCameras(), std::vector<Camera*>{cb});
    // Both worlds have a camera tagged MainCamera, so the answer depends on which world is
    // current. Once b is destroyed, a's camera is the answer again.
    EXPECT_EQ(Camera::main(), cb);  // b is the current world
    EXPECT_EQ(Camera::all(&a), std::vector<Camera*>{ca});
    EXPECT_TRUE(Light::all(&b).empty());
    b.step(0.016f);
    EXPECT_EQ(rsB.stats().cameras, 1);
  }
  EXPECT_EQ(Camera::main(), ca);
  // An inactive entity takes its camera off the list; activating it must put it back exactly once,
  // which the count of 1 below shows.
  camA->setActive(false);
  EXPECT_TRUE(rsA->enabledCameras().empty());
  camA->setActive(true);
  a.step(0.016f);
  EXPECT_EQ(rsA->stats().cameras, 1);
  rsA.reset();
  // Destroying the system also removes it from the world, so the step below has no dangling system
  // to call.
  EXPECT_EQ(a.system<RenderSystem>(), nullptr);
  EXPECT_EQ(Camera::main(), ca) << "without a renderer the cameras are read from the scene";
  a.step(0.016f);
}

TEST(RenderHeadless, EffectsAndCullingRunWithoutGl) {
  Headless h;
  Camera* cam = h.camera("Cam", 0);
  // An unrotated camera looks along +z: from z = -10 the cube at the origin is 10 units ahead, and
  // the box at z = -30 is 20 units behind.
  cam->entity().setPosition({0, 0, -10});
  std::vector<std::pair<int, int>> calls;
  // Starts as true, so the false expected below can only have been written by the second effect.
  bool gotDst = true;
  auto* fx1 = cam->entity().addComponent<RecordingEffect>();
  auto* fx2 = cam->entity().addComponent<RecordingEffect>();
  // Both effects write to one vector, so two entries mean that each ran once.
  fx1->calls = fx2->calls = &calls;
  fx2->gotDst = &gotDst;

  Entity* seen = h.world.createEntity("Seen");
  auto* r1 = seen->addComponent<MeshRenderer>();
  r1->meshName = "cube";
  Entity* behind = h.world.createEntity("Behind");
  behind->setPosition({0, 0, -30});
  auto* r2 = behind->addComponent<MeshRenderer>();
  r2->setMesh(makeBox());

  h.world.step(0.016f);
  // Both effects ran on the camera's full-size image; the last one writes the final target.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{320, 200}, {320, 200}}));
  EXPECT_FALSE(gotDst);
  EXPECT_TRUE(r1->isVisible());
  EXPECT_NE(r1->mesh(), nullptr);  // a mesh named after awake is still picked up
  EXPECT_FALSE(r2->isVisible());
  // Culling still decides what is visible without GL, but nothing is submitted, and there is no
  // picture to read back or save.
  EXPECT_EQ(h.rs.stats().drawCalls, 0);
  EXPECT_TRUE(h.rs.readScreen().empty());
  std::string err;
  EXPECT_FALSE(h.rs.screenshot("never.png", &err));
  EXPECT_FALSE(err.empty());

  // Effects below the quality's detail are skipped; disabled ones too.
  calls.clear();
  // One effect for each reason to skip: fx1 is disabled, fx2 asks for a higher quality level than
  // the current one. An empty log proves both.
  fx1->setEnabled(false);
  fx2->minQuality = 99;
  h.world.step(0.016f);
  EXPECT_TRUE(calls.empty());
}

TEST(RenderHeadless, SceneFileComponents) {
  // The render components as a scene names them.
  const std::string dir = std::filesystem::temp_directory_path() / "iw_render_scene";
  std::filesystem::create_directories(dir + "/scenes");
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is loaded.
  std::ofstream(dir + "/scenes/Look.json") << R"({"entities": [
    {"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 1, -5],
     "components": [{"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor", "backgroundColor": "#102030",
                     "targetTexture": {"name": "LookTarget", "width": 64, "height": 32}}]},
    {"name": "Sun", "euler": [50, 30, 0], "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.2}]},
    {"name": "Lamp", "components": [{"type": "Light", "lightType": "Point", "range": 15, "color": [1, 0.5, 0]}]},
    {"name": "Env", "components": [{"type": "Environment", "fogMode": "Linear", "fogEnd": 300}]},
    {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "cube", "color": "#ff0000", "tiling": [2, 3]}]}
  ]})";
  // The type names in the JSON must be registered before the scene is loaded.
  registerRenderTypes();
  World world(dir);
  world.loadSceneNow("Look");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_EQ(cam->clearFlags, ClearFlags::SolidColor);
  ASSERT_NE(cam->targetTexture, nullptr);
  EXPECT_EQ(cam->targetTexture->width(), 64);
  // The name given in the scene file registers the target, and the lookup returns the same object,
  // not a copy.
  EXPECT_EQ(Texture::find("LookTarget"), cam->targetTexture);  // a UI image can show it
  const auto lights = Light::all(&world);
  ASSERT_EQ(lights.size(), 2u);
  // The lights come in file order: Sun is 0, Lamp is 1.
  EXPECT_EQ(lights[1]->type, LightType::Point);
  EXPECT_FLOAT_EQ(lights[1]->range, 15);
  EXPECT_EQ(Environment::current(&world).fogMode, FogMode::Linear);
  auto* box = world.find("Box")->getComponent<MeshRenderer>();
  // No frame has been stepped since the load, so mesh and material must be available without one.
  ASSERT_NE(box->mesh(), nullptr);
  EXPECT_EQ(box->mesh()->name, "cube");
  ASSERT_NE(box->sharedMaterial(), nullptr);
  // Six hex digits carry no alpha, which becomes 1.
  EXPECT_EQ(box->sharedMaterial()->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(box->sharedMaterial()->getTextureScale("_MainTex"), vec2(2, 3));

  // Bad values fail at load, naming what is wrong.
  std::ofstream(dir + "/scenes/Bad.json") << R"({"entities": [
    {"name": "Cam", "components": [{"type": "Camera", "clearFlags": "Sometimes"}]}]})";
  try {
    world.loadSceneNow("Bad");
    FAIL() << "loaded a bad clear flag";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("clearFlags"), std::string::npos) << e.what();
  }
  // Otherwise entries made here, such as LookTarget, would still be found by later tests in the
  // same process.
  Shader::clearCache();
  Material::clearCache();
  Texture::clearCache();
  std::filesystem::remove_all(dir);
}

TEST(Materials, PropertiesAndCommonNames) {
  auto m = Material::create("lit");
  ASSERT_NE(m, nullptr);
  auto other = Material::create("lit");
  m->setColor("_Color", Color(0, 1, 0, 1));
  m->setTextureOffset("_MainTex", {0.25f, 0});
  m->setVector("_ChannelFactor", {1, 2, 3, 0});
  m->setFloat("_ClipRange", 0.5f);
  EXPECT_EQ(m->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(m->getTextureOffset(Material::kMainTex), vec2(0.25f, 0));
  EXPECT_EQ(m->getVector("_ChannelFactor"), vec4(1, 2, 3, 0));
  EXPECT_FLOAT_EQ(m->getFloat("_ClipRange"), 0.5f);
  EXPECT_TRUE(m->hasProperty("_MainTex"));
  EXPECT_FALSE(m->hasProperty("_SpecTex"));
  // create() gives each caller its own copy.
  EXPECT_EQ(other->color(), Color(1, 1, 1, 1));
  EXPECT_EQ(Material::create("no such material"), nullptr);
  // Unlike create(), shared() hands every caller the same object for a name, so a change through
  // one is seen by all.
  EXPECT_EQ(Material::shared("lit"), Material::shared("lit"));
}
