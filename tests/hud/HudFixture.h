/*
 * Each test built on this fixture gets its own World with three systems hooked to their phases,
 * fills it with entities or a scene, then calls frame() to let them act. Input and Screen are set
 * through static calls, so the constructor puts both in a known state first.
 */
#pragma once
// A headless world with input, renderer and UI systems, for the HUD tests.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameTypes.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

namespace iw::test {

class HudWorld : public ::testing::Test {
 protected:
  HudWorld() {
    registerAllTypes();
    Input::reset();
    Screen::setSize(1280, 720);
    input = std::make_unique<InputSystem>(false);
    render = std::make_unique<RenderSystem>(world);
    ui = std::make_unique<ui::UiSystem>(world);
    world.addSystem(*input, SystemPhase::Input);
    world.addSystem(*render, SystemPhase::Render);
    world.addSystem(*ui, SystemPhase::Gui);
  }
  ~HudWorld() override {
    // UI and input leave the world while all are still alive; the UI is destroyed before the
    // renderer.
    world.removeSystem(ui.get());
    world.removeSystem(input.get());
    ui.reset();
    render.reset();
    Input::reset();
  }
  void frame(int n = 1, float dt = 1.0f / 60.0f) {
    // frame(80, 0.02f) steps 1.6 seconds in all.
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // A camera at `pos` looking along `forward`, tagged "MainCamera".
  Camera* mainCamera(vec3 pos = vec3(0), vec3 forward = kForward) {
    Entity* e = world.createEntity("Main Camera");
    e->tag = "MainCamera";
    e->setPosition(pos);
    // lookAt takes a point, hence pos + forward.
    e->lookAt(pos + forward);
    return e->addComponent<Camera>();
  }

  // Declared first, so it is destroyed after the systems that were built on it.
  World world{IW_ASSET_DIR};
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<RenderSystem> render;
  std::unique_ptr<ui::UiSystem> ui;
};

}  // namespace iw::test
