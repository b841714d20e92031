#pragma once
// A world with real physics and the boat package, and boats built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/healthbar/HealthBarTypes.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/VehicleTypes.h"
#include "platform/vehicle/WaterSurface.h"
#include "platform/vehicle/VehicleConfig.h"

namespace iw::test {

class BoatWorld : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step per frame

  void SetUp() override {
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerHealthBarTypes();
    registerVehicleTypes();
    Input::reset();
    // The game's words, as the game sets them at start-up.
    vehicleConfig() = VehicleConfig{"Player", "EnemyCollider", false};
    world = std::make_unique<World>(assetDir());
    input = std::make_unique<InputSystem>(false);
    world->addSystem(*input, SystemPhase::Input);
    physics = std::make_unique<PhysicsSystem>(*world);
    world->addSystem(*physics, SystemPhase::Physics);
  }
  virtual std::string assetDir() const { return IW_ASSET_DIR; }
  void TearDown() override {
    world.reset();
    physics.reset();
    input.reset();
    Input::reset();
    vehicleConfig().autopilot = false;
  }

  // A boat of about speedboat size, 900 kg, resting (or dropped) at `pos`.
  // `configure` runs before the boat wakes, as a template's values would be.
  BoatController* boat(vec3 pos, vec3 euler = vec3(0), const std::string& name = "Boat",
                       const std::function<void(BoatController&)>& configure = {}) {
    Entity* e = world->createEntity(name);
    e->setActive(false);
    e->setPosition(pos);
    e->setEulerAngles(euler);
    auto* rb = e->addComponent<Rigidbody>();
    rb->setMass(900);
    auto* box = e->addComponent<BoxCollider>();
    box->setSize({2, 1, 5});
    auto* c = e->addComponent<BoatController>();
    if (configure) configure(*c);
    e->setActive(true);
    return c;
  }

  void run(float seconds, const std::function<void()>& eachFrame = {}) {
    const int n = int(std::lround(seconds / kStep));
    for (int i = 0; i < n; ++i) {
      if (eachFrame) eachFrame();
      world->step(kStep);
    }
  }

  static float yawOf(const Entity& e) {
    const vec3 f = e.forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  std::unique_ptr<World> world;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<PhysicsSystem> physics;
};

// Travelling waves for the float tests: two sines, like a gentle swell.
class SwellWater : public WaterSurface {
 public:
  explicit SwellWater(World& w) : world(w) {}
  World& world;
  float amplitude = 0.6f;
  float wavelength = 40;
  float speed = 6;
  float heightAt(vec3 p) const override {
    const float t = world.time().time;
    const float k = 6.2831853f / wavelength;
    return amplitude * std::sin(k * (p.z - speed * t)) + 0.3f * amplitude * std::sin(k * 1.7f * (p.x + 0.5f * p.z) + t);
  }
};

}  // namespace iw::test
