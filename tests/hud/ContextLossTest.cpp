// A lost GL context (a phone's app sent to the background): the same frame drawn before and
// after the loss must come out the same, with every GPU object made again from its CPU side.
#include <gtest/gtest.h>
#include <GLES3/gl3.h>

#include <cstdlib>

#include "game/GameTypes.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TestOutput.h"

using namespace iw;

namespace {

ui::RectTransform* corner(Entity* e, vec2 anchor, vec2 pos, vec2 size) {
  auto* rt = e->addComponent<ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// Pixels that differ by more than one step in any channel.
int differing(const iw::Image& a, const iw::Image& b) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 1) {
        ++n;
        break;
      }
  return n;
}

}  // namespace

TEST(HudPicture, SameFrameAfterTheGlContextIsLost) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions wo;
  wo.width = 480;
  wo.height = 320;
  wo.hidden = true;
  wo.vsync = false;
  wo.highDpi = false;
  std::string err;
  auto window = Window::create(wo, &err);
  if (!window) GTEST_SKIP() << "no GL ES 3 window here: " << err;
  registerAllTypes();
  Input::reset();
  World world{IW_ASSET_DIR};
  InputSystem input(false);
  RenderSystem render(world, window.get());
  world.addSystem(render, SystemPhase::Render);
  ui::UiSystem ui(world, window.get());
  world.addSystem(input, SystemPhase::Input);
  world.addSystem(ui, SystemPhase::Gui);

  // Lit meshes with a texture from a file, seen by the main camera and by a second camera that
  // draws into a render target shown in the corner.
  Entity* sun = world.createEntity("Sun");
  sun->setEulerAngles({40, 30, 0});
  sun->addComponent<Light>()->intensity = 1.1f;
  Entity* cube = world.createEntity("Cube");
  cube->setEulerAngles({0, 30, 0});
  auto* cr = cube->addComponent<MeshRenderer>();
  cr->meshName = "cube";
  cr->material()->setColor(Color(0.9f, 0.5f, 0.2f, 1));
  cr->material()->setMainTexture(Texture::find("hud/crosshair"));
  Entity* sea = world.createEntity("Sea");
  sea->setPosition({0, -0.6f, 0});
  sea->setLocalScale({10, 1, 10});
  auto* sr = sea->addComponent<MeshRenderer>();
  sr->meshName = "plane";
  sr->material()->setColor(Color(0.1f, 0.3f, 0.45f, 1));
  Entity* camE = world.createEntity("Main Camera");
  camE->tag = "MainCamera";
  camE->setPosition({0, 1.5f, -5});
  camE->lookAt({0, 0, 0});
  camE->addComponent<Camera>();
  Entity* topE = world.createEntity("Top Camera");
  topE->setPosition({0, 3, 0});
  topE->lookAt({0, 0, 0.01f});
  auto* top = topE->addComponent<Camera>();
  top->depth = -1;
  top->targetTexture = RenderTexture::named("ContextLossTop", 96, 96);

  // The HUD: a picture from a file, the render target and a line of text (the font atlas).
  Entity* canvas = world.createEntity("Canvas");
  canvas->addComponent<ui::Canvas>();
  Entity* mark = world.createEntity("Mark", canvas);
  corner(mark, vec2(0, 1), vec2(12, -12), vec2(64, 64));
  auto* img = mark->addComponent<ui::Image>();
  img->sprite = ui::Sprite::of(Texture::find("hud/lock_on"));
  ASSERT_TRUE(img->sprite.texture);
  Entity* pic = world.createEntity("Picture", canvas);
  corner(pic, vec2(1, 0), vec2(-12, 12), vec2(110, 110));
  auto* raw = pic->addComponent<ui::RawImage>();
  raw->texture = ui::Sprite::of(top->targetTexture);
  Entity* label = world.createEntity("Label", canvas);
  corner(label, vec2(0.5f, 1), vec2(0, -16), vec2(300, 40));
  auto* text = label->addComponent<ui::Text>();
  text->text = "ENEMIES 3";
  text->fontSize = 28;

  // Time stands still, so every frame from here on is the same picture.
  for (int i = 0; i < 4; ++i) world.step(1.0f / 60.0f);
  world.step(0.0f);
  const iw::Image before = ui.captureScreen();
  ASSERT_EQ(before.width, 480);
  const uint64_t generation = gpuGeneration();

  ASSERT_TRUE(window->loseContext(&err)) << err;
  EXPECT_EQ(gpuGeneration(), generation + 1);
  world.step(0.0f);
  const iw::Image after = ui.captureScreen();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  EXPECT_EQ(differing(before, after), 0);
  before.savePng(test::outputPath("context_before.png"));
  after.savePng(test::outputPath("context_after.png"));

  // The picture shows what it should, not one blank colour: the corner target, the text and
  // the cube each leave their mark.
  int distinct = 0;
  for (size_t i = 4; i < before.rgba.size(); i += 4 * 97)
    distinct += before.rgba[i] != before.rgba[0] || before.rgba[i + 1] != before.rgba[1];
  EXPECT_GT(distinct, 100);

  // A second loss in a row is survived the same way.
  ASSERT_TRUE(window->loseContext(&err)) << err;
  world.step(0.0f);
  EXPECT_EQ(differing(before, ui.captureScreen()), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  world.removeSystem(&ui);
  world.removeSystem(&input);
  Input::reset();
}
