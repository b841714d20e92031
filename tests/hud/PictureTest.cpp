// The HUD drawn offscreen through the real renderer and painter: a harbour with a crowd on the
// pier, enemies with lock-on markers and health bars, the crosshair, a fireball and the minimap
// in its corner. The pictures are left in the working folder to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/GameTypes.h"
#include "game/hud/AmbientEffects.h"
#include "game/hud/MiniMapBehavior.h"
#include "game/hud/TargetLocator.h"
#include "platform/core/Entity.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/store/Store.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TestOutput.h"

using namespace iw;

namespace {

Entity* boat(World& w, const char* name, vec3 pos, float yaw, Color c) {
  Entity* e = w.createEntity(name);
  e->setPosition(pos);
  e->setEulerAngles({0, yaw, 0});
  Entity* hull = w.createEntity("Hull", e);
  hull->setLocalPosition({0, 0.3f, 0});
  auto* r = hull->addComponent<MeshRenderer>();
  r->meshName = "hull";
  r->material()->setColor(c);
  Entity* cabin = w.createEntity("Cabin", e);
  cabin->setLocalPosition({0, 1.0f, -0.6f});
  cabin->setLocalScale({1.3f, 0.9f, 1.6f});
  auto* cr = cabin->addComponent<MeshRenderer>();
  cr->meshName = "cube";
  cr->material()->setColor(Color(0.92f, 0.92f, 0.9f, 1));
  return e;
}

MiniMapItem* mark(Entity* e, bool player) {
  auto* it = e->addComponent<MiniMapItem>();
  it->IsPlayer = player;
  it->FollowThisTranform = it->FollowPosition = it->FollowRotation = true;
  it->RepresentativeTemplate.name = player ? "MiniMapMarkerPlayer" : "MiniMapMarkerEnemy";
  it->RepresentativeTemplate.tmpl = e->world().loadTemplate(it->RepresentativeTemplate.name);
  return it;
}

}  // namespace

TEST(HudPicture, HarbourWithMarkersCrosshairMinimapAndCrowd) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.hidden = true;
  wo.vsync = false;
  wo.highDpi = false;
  std::string err;
  auto window = Window::create(wo, &err);
  if (!window) GTEST_SKIP() << "no GL ES 3 window here: " << err;
  registerAllTypes();
  Random::seed(3);
  Input::reset();
  World world{IW_ASSET_DIR};
  InputSystem input(false);
  RenderSystem render(world, window.get());
  world.addSystem(render, SystemPhase::Render);
  ui::UiSystem ui(world, window.get());
  world.addSystem(input, SystemPhase::Input);
  world.addSystem(ui, SystemPhase::Gui);

  // The minimap rig first: it makes the render texture the corner image shows.
  Entity* rig = world.instantiate(*world.loadTemplate("MiniMapRig"), vec3(0, 80, 0), quat(1, 0, 0, 0));
  ASSERT_NE(rig, nullptr);

  Entity* sun = world.createEntity("Sun");
  sun->setEulerAngles({35, 30, 0});
  sun->addComponent<Light>()->intensity = 1.1f;

  Entity* sea = world.createEntity("Sea");
  sea->setLocalScale({60, 1, 60});
  auto* sr = sea->addComponent<MeshRenderer>();
  sr->meshName = "plane";
  sr->material()->setColor(Color(0.08f, 0.3f, 0.45f, 1));

  Entity* player = boat(world, "Player", {0, 0.4f, 0}, 0, Color(0.95f, 0.55f, 0.1f, 1));
  player->tag = "Player";
  Entity* camE = world.createEntity("Main Camera");
  camE->tag = "MainCamera";
  camE->setPosition({0, 6, -13});
  camE->lookAt({0, 2.5f, 30});
  camE->addComponent<Camera>();

  auto* loc = player->addComponent<TargetLocator>();
  loc->OnActive = loc->Seeker = loc->ShowCrosshair = true;
  loc->TargetLockOnTexture = Texture::find("hud/lock_on");
  loc->CrosshairTexture = Texture::find("hud/crosshair");
  loc->AimPoint = vec3(0, 2, 45);
  ASSERT_TRUE(loc->TargetLockOnTexture && loc->CrosshairTexture);
  mark(player, true);

  const struct {
    vec3 pos;
    float yaw;
    int health;
  } enemies[] = {{{9, 0.4f, 38}, 200, 80}, {{-12, 0.4f, 62}, 150, 45}, {{34, 0.4f, 22}, 260, 100}};
  for (auto& en : enemies) {
    Entity* e = boat(world, "Raider", en.pos, en.yaw, Color(0.75f, 0.12f, 0.1f, 1));
    e->tag = "Enemy";
    auto* hb = e->addComponent<HealthBar>();
    hb->SetValue(en.health);
    mark(e, false);
  }

  world.instantiate(*world.loadTemplate("CrowdPier"), vec3(-24, 0, 48), quatFromEuler({0, 60, 0}));
  world.instantiate(*world.loadTemplate("ExplosionFireball"), vec3(-5, 3.5f, 30), quat(1, 0, 0, 0));
  Entity* buoy = world.createEntity("Buoy");
  buoy->setPosition({5, 0.3f, 16});
  buoy->setLocalScale({0.9f, 1.2f, 0.9f});
  auto* br = buoy->addComponent<MeshRenderer>();
  br->meshName = "cylinder";
  br->material()->setColor(Color(0.9f, 0.2f, 0.15f, 1));
  buoy->addComponent<Floater>();

  // The corner minimap: a round frame and the camera's picture.
  Entity* canvas = world.createEntity("Canvas");
  canvas->addComponent<ui::Canvas>();
  Entity* frame = world.createEntity("MiniMap", canvas);
  auto* frt = frame->addComponent<ui::RectTransform>();
  frt->anchorMin = frt->anchorMax = frt->pivot = vec2(1, 0);
  frt->anchoredPosition = vec2(-24, 24);
  frt->sizeDelta = vec2(236, 236);
  auto* fimg = frame->addComponent<ui::Image>();
  fimg->color = Color(0.05f, 0.1f, 0.16f, 0.85f);
  fimg->cornerRadius = 18;
  Entity* pic = world.createEntity("Picture", frame);
  auto* prt = pic->addComponent<ui::RectTransform>();
  prt->anchorMin = vec2(0, 0);
  prt->anchorMax = vec2(1, 1);
  prt->sizeDelta = vec2(-16, -16);
  auto* raw = pic->addComponent<ui::RawImage>();
  raw->texture = ui::Sprite::of(Texture::find("MiniMap"));
  ASSERT_TRUE(raw->texture);

  for (int i = 0; i < 24; ++i) world.step(1.0f / 60.0f);
  const iw::Image shot = ui.captureScreen();
  ASSERT_EQ(shot.width, 1280);
  const char* out = std::getenv("IW_HUD_SHOT");
  ASSERT_TRUE(shot.savePng(out ? out : test::outputPath("hud_play.png"), &err)) << err;
  auto mini = std::dynamic_pointer_cast<RenderTexture>(Texture::find("MiniMap"));
  ASSERT_TRUE(mini);
  mini->savePng(test::outputPath("hud_minimap.png"));

  // Two enemies ahead get markers, the one off to the right does not.
  int markers = 0, crosshairs = 0;
  for (auto& r : ui.drawRecords()) {
    if (!r.gui) continue;
    markers += r.texture == loc->TargetLockOnTexture.get();
    crosshairs += r.texture == loc->CrosshairTexture.get();
  }
  EXPECT_EQ(markers, 2);
  EXPECT_EQ(crosshairs, 1);

  // The minimap shows the marker colours on its dark sea, not the boats' orange or red hulls.
  const iw::Image m = mini->readPixels();
  int green = 0, red = 0;
  for (int y = 0; y < m.height; y += 2)
    for (int x = 0; x < m.width; x += 2) {
      const Color c = m.pixel(x, y);
      green += c.g > 0.7f && c.r < 0.4f;
      red += c.r > 0.8f && c.g < 0.35f;
    }
  EXPECT_GT(green, 20);
  EXPECT_GT(red, 20);

  // Close to the pier: the spectators face the camera, each on its own flip-book frame.
  camE->setPosition({-36, 4.5f, 41});
  camE->lookAt({-24, 3.5f, 48});
  for (int i = 0; i < 6; ++i) world.step(1.0f / 60.0f);
  ASSERT_TRUE(ui.captureScreen().savePng(test::outputPath("hud_crowd.png"), &err)) << err;
  world.removeSystem(&ui);
  world.removeSystem(&input);
  Input::reset();
}

// The level scene in play with the HUD wired in as the scene content does it: the locator on
// the player's boat, minimap items on every boat, the rig's picture in the minimap corner.
TEST(HudPicture, GamePlayLevelInPlay) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.hidden = true;
  wo.vsync = false;
  wo.highDpi = false;
  std::string err;
  auto window = Window::create(wo, &err);
  if (!window) GTEST_SKIP() << "no GL ES 3 window here: " << err;
  registerAllTypes();
  Input::reset();
  World world{IW_ASSET_DIR};
  Store store;
  store.setInt("SelectedLevelIndex", 4);
  world.setStore(&store);
  world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene"});
  InputSystem input(false);
  RenderSystem render(world, window.get());
  world.addSystem(render, SystemPhase::Render);
  ui::UiSystem ui(world, window.get());
  world.addSystem(input, SystemPhase::Input);
  world.addSystem(ui, SystemPhase::Gui);
  world.loadSceneNow("GamePlay");

  // The level carries the whole HUD: the player's locator and map marker come with its boat,
  // the map rig and picture with the scene.
  Entity* player = world.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* loc = player->getComponent<TargetLocator>();
  ASSERT_NE(loc, nullptr);
  ASSERT_NE(player->getComponent<MiniMapItem>(), nullptr);
  ASSERT_NE(world.find("Canvas/MiniMap/View"), nullptr);

  // Past the drive controls' 5 seconds, aiming ahead of the boat as it goes.
  for (int i = 0; i < 170; ++i) world.step(1.0f / 30.0f);
  const iw::Image shot = ui.captureScreen();
  const char* out = std::getenv("IW_HUD_LEVEL_SHOT");
  ASSERT_TRUE(shot.savePng(out ? out : test::outputPath("hud_level.png"), &err)) << err;
  int crosshairs = 0;
  for (auto& r : ui.drawRecords()) crosshairs += r.gui && r.texture == loc->CrosshairTexture.get();
  EXPECT_EQ(crosshairs, 1);
  world.removeSystem(&ui);
  world.removeSystem(&input);
  Input::reset();
}
