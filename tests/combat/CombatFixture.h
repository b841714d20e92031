#pragma once
// A small level for combat tests: the real level manager (from a scene with three enemies to
// beat), real physics, and helpers that build vessels, pickups and triggers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/GameTypes.h"
#include "game/level/GameManager.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/healthbar/HealthBarTypes.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/Store.h"

namespace iw::test {

inline std::filesystem::path combatAssets() {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("iw_combat_" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d / "scenes");
    for (const char* sub : {"templates", "audio", "shaders", "textures", "models"})
      if (fs::exists(fs::path(IW_ASSET_DIR) / sub)) fs::create_directory_symlink(fs::path(IW_ASSET_DIR) / sub, d / sub);
    std::ofstream(d / "scenes/Arena.json") << R"({"entities": [
      {"name": "Level", "components": [{"type": "GameManager", "Total_Enemy": [3, 3, 3, 3, 3, 3, 3, 3, 3, 3]}]}]})";
    std::ofstream(d / "scenes/Empty.json") << R"({"entities": [{"name": "Stage"}]})";
    return d;
  }();
  return dir;
}

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    if (!TypeRegistry::get().find("HealthBar")) registerHealthBarTypes();
    world.setStore(&store);
    // Some cases start over with SetUp inside one test: the world keeps its one physics system.
    if (!world.system<PhysicsSystem>()) world.addSystem(physics, SystemPhase::Physics);
  }

  // The level manager of the arena scene.
  GameManager& level() {
    if (!GameManager::instance) {
      world.loadSceneNow("Arena");
      frames(1);
    }
    return *GameManager::instance;
  }

  // One physics step per frame.
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  void seconds(float s) { frames(int(s / 0.02f + 0.5f)); }

  // A vessel: a box body without gravity and a health bar on the given entity.
  Entity* vessel(const std::string& name, const std::string& tag, int32_t health, vec3 pos = vec3(0),
                 int32_t maxHealth = 100) {
    Entity* e = world.createEntity(name);
    e->tag = tag;
    e->setPosition(pos);
    auto* bar = e->addComponent<HealthBar>();
    bar->maxValue = maxHealth;
    bar->SetValue(health);
    e->addComponent<BoxCollider>()->setSize(vec3(2, 1, 4));
    auto* body = e->addComponent<Rigidbody>();
    body->setUseGravity(false);
    return e;
  }
  Entity* trigger(const std::string& name, const std::string& tag, vec3 pos, vec3 size) {
    Entity* e = world.createEntity(name);
    e->tag = tag;
    e->setPosition(pos);
    auto* box = e->addComponent<BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(true);
    return e;
  }
  static HealthBar& bar(Entity* e) { return *e->getComponentInParent<HealthBar>(); }

  Store store;
  World world{combatAssets().string()};
  PhysicsSystem physics{world};
};

}  // namespace iw::test
