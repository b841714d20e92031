/*
 * Loads the boat templates from a filtered scratch copy of the asset folder and checks their
 * component layout, floating, self-righting and meshes. SetUp has to write that copy before the
 * base fixture creates the World, which takes its folder from the assetDir() override. Most tests
 * then load a template, instantiate it and either read its components or step the world and watch
 * the boats; the mesh test asks BoatMeshes directly. TearDown works in the opposite order,
 * dropping the world before the folder.
 */
#include <filesystem>
#include <fstream>

#include "BoatFixture.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/BoatMeshes.h"
#include "platform/vehicle/BoatModel.h"

using namespace iw;
using namespace iw::test;

namespace {

// The boat templates also carry the game's combat components and name the game's explosion as
// the death effect; the engine cannot load those. The fixture copies the templates with them left
// out into a scratch asset folder, so the boat package's side of every template is checked here
// (the game's own tests load them whole).
class BoatTemplatesTest : public BoatWorld {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // strip() asks the TypeRegistry which component types exist, so the types have to be
    // registered before the first template is filtered. With an empty registry it would drop every
    // component.
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerHealthBarTypes();
    registerVehicleTypes();
    const fs::path assets(IW_ASSET_DIR);
    // A run that ended before its TearDown can leave a folder behind, and process ids get reused.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    // The other asset folders are linked and not copied; one that does not exist is skipped.
    for (const char* sub : {"audio", "shaders", "textures", "data"})
      if (fs::exists(assets / sub)) fs::create_directory_symlink(assets / sub, dir_ / sub);
    for (auto& f : fs::directory_iterator(assets / "templates")) {
      const std::string n = f.path().filename().string();
      // rfind with position 0 can match only at the start, so this is a prefix test.
      // PlayerBoatShowcase_0 passes it too, which the showcase test relies on.
      if (n.rfind("PlayerBoat", 0) != 0 && n.rfind("EnemyBoat", 0) != 0) continue;
      Json j = readJsonFile(f.path().string());
      strip(j["entity"]);
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the World can read it.
      std::ofstream(dir_ / "templates" / n) << j.dump(1);
    }
    BoatWorld::SetUp();
  }
  void TearDown() override {
    BoatWorld::TearDown();
    std::error_code ec;
    // remove_all deletes the links themselves and leaves the folders they point to alone. The
    // error code overload reports a failure without throwing, so cleanup cannot fail a test.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string assetDir() const override { return dir_.string(); }
  // Per process: ctest runs the cases of this suite side by side.
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("iw_boat_templates_" + std::to_string(getpid()));
  // Edits the entity in place: it rebuilds the component list from the types the registry knows,
  // takes deathEffect off those it keeps, then does the same for each child down the tree.
  static void strip(Json& e) {
    if (e.contains("components")) {
      Json kept = Json::array();
      for (auto& c : e["components"]) {
        if (!TypeRegistry::get().find(c["type"].get<std::string>())) continue;
        c.erase("deathEffect");
        kept.push_back(c);
      }
      e["components"] = kept;
    }
    if (e.contains("children"))
      for (auto& ch : e["children"]) strip(ch);
  }
};

const char* kPlayers[] = {"PlayerBoat_0", "PlayerBoat_1", "PlayerBoat_2", "PlayerBoat_3"};
const char* kEnemies[] = {"EnemyBoat_0", "EnemyBoat_1", "EnemyBoat_2", "EnemyBoat_3"};

TEST_F(BoatTemplatesTest, PlayerBoatsHaveWhatCombatReads) {
  float x = 0;
  for (const char* name : kPlayers) {
    SCOPED_TRACE(name);
    // x grows inside the argument, so the boats stand at x 30, 60, 90 and 120 in one world.
    Entity* e = world->instantiate(*world->loadTemplate(name), {x += 30, 0, 0}, quat(1, 0, 0, 0));
    EXPECT_EQ(e->tag, "Player");
    EXPECT_NE(e->getComponent<Rigidbody>(), nullptr);
    EXPECT_NE(e->getComponent<BoatController>(), nullptr);
    EXPECT_NE(e->getComponent<Collider>(), nullptr) << "the collider is on the Player-tagged entity";
    auto* bar = e->getComponent<HealthBar>();
    ASSERT_NE(bar, nullptr) << "the bar is on the Player-tagged entity itself";
    EXPECT_EQ(bar->GetValue(), bar->maxValue);
    // The checks below index children 0 and 1, so the test has to stop here if there are fewer.
    ASSERT_GE(e->childCount(), 2u);
    EXPECT_EQ(e->child(1)->name, "Shield") << "child index 1 is the shield visual";
    EXPECT_FALSE(e->child(1)->activeSelf());
    auto* mr = e->child(0)->getComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    ASSERT_NE(mr->mesh(), nullptr);
    EXPECT_EQ(mr->mesh()->subMeshCount(), int(kPaintCount));
    EXPECT_EQ(mr->sharedMaterials().size(), size_t(kPaintCount));
  }
}

TEST_F(BoatTemplatesTest, EnemyBoatsCarryColliderAndBarOnTheEnemyColliderEntity) {
  float x = 0;
  for (const char* name : kEnemies) {
    SCOPED_TRACE(name);
    Entity* e = world->instantiate(*world->loadTemplate(name), {x += 30, 0, 0}, quat(1, 0, 0, 0));
    EXPECT_EQ(e->tag, "EnemyCollider");
    EXPECT_NE(e->getComponent<Collider>(), nullptr);
    EXPECT_NE(e->getComponent<HealthBar>(), nullptr);
    EXPECT_NE(e->getComponent<ComputerDriver>(), nullptr);
    EXPECT_NE(e->getComponent<BoatController>(), nullptr);
    bool marked = false;
    // One direct child with the tag is enough; deeper descendants are not looked at.
    for (auto& c : e->children()) marked |= c->tag == "Enemy";
    EXPECT_TRUE(marked) << "a child tagged Enemy for the target locator";
  }
}

TEST_F(BoatTemplatesTest, EveryBoatFloatsUprightAtItsWaterline) {
  std::vector<Entity*> boats;
  float x = 0;
  for (const char* name : kPlayers) boats.push_back(world->instantiate(*world->loadTemplate(name), {x += 40, 1, 0}, quat(1, 0, 0, 0)));
  for (const char* name : kEnemies) {
    Entity* e = world->instantiate(*world->loadTemplate(name), {x += 40, 1, 0}, quat(1, 0, 0, 0));
    // With its driver off, the boat is left to settle without being driven.
    e->getComponent<ComputerDriver>()->setEnabled(false);
    boats.push_back(e);
  }
  run(8);
  for (Entity* e : boats) {
    EXPECT_NEAR(e->position().y, 0.0f, 0.08f) << e->name;
    EXPECT_GT(e->up().y, 0.99f) << e->name;
  }
}

// Capsized boats come back quickly, whatever put them over: upright (within 25 degrees) from
// then on, and never upside down for more than two seconds.
TEST_F(BoatTemplatesTest, EveryPlayerBoatRightsItselfWithinTwoSeconds) {
  // euler is in degrees and is applied when the boat is placed; velocity and spin have to wait
  // until after the first step.
  struct Case {
    const char* what;
    vec3 position, euler, velocity, spin;
    float uprightBy = 2;  // seconds from placement
  };
  const Case cases[] = {
      {"upside down on the water", {0, 0.3f, 0}, {0, 0, 180}, vec3(0), vec3(0)},
      {"upside down at speed", {0, 0.3f, 0}, {0, 0, 178}, {0, 0, 20}, vec3(0)},
      {"on its side", {0, 0.3f, 0}, {0, 0, 95}, vec3(0), vec3(0)},
      {"on its nose", {0, 1.5f, 0}, {85, 0, 0}, vec3(0), vec3(0)},
      // As a ramp flip leaves it: in the air, rolling and pitching over.
      // About two seconds of that are spent in the air.
      {"flipped off a ramp", {0, 4, 0}, {-25, 0, 120}, {0, 8, 25}, {2, 0, 9}, 3},
  };
  // All side by side, far apart, in one sea.
  struct Run {
    std::string what;
    Entity* e;
    float uprightBy;
    float uprightFrom = 0;   // stays upright from then on
    // capsizedSince is the start of the current upside-down stretch, with -1 for none.
    float capsizedSince = -1, longestCapsized = 0;
  };
  std::vector<Run> runs;
  float x = 0;
  for (const char* name : kPlayers)
    for (const Case& c : cases) {
      // Four templates times five cases give 20 boats, from x 60 to x 1200.
      Entity* e = world->instantiate(*world->loadTemplate(name), c.position + vec3(x += 60, 0, 0), quat(glm::radians(c.euler)));
      runs.push_back({std::string(name) + ", " + c.what, e, c.uprightBy});
    }
  run(kStep);  // the bodies exist after the first step
  // Walks runs in the order they were pushed, so these nested loops have to match the ones above
  // or boats get another case's motion.
  size_t i = 0;
  for (const char* name : kPlayers)
    for (const Case& c : cases) {
      (void)name;
      auto* rb = runs[i++].e->getComponent<Rigidbody>();
      rb->setVelocity(c.velocity);
      rb->setAngularVelocity(c.spin);
    }
  float t = 0;
  run(4, [&] {
    t += kStep;
    for (Run& r : runs) {
      const float up = r.e->up().y;
      // Overwritten on each tilted sample, so it ends as the last moment the boat was not upright.
      // One that recovers at 1.4 s but tips again at 3.5 s ends with 3.5 and fails.
      if (up <= 0.9f) r.uprightFrom = t;
      // Any sample with up at or above zero ends the stretch, while the longest one is kept:
      // upside down from 0.02 to 1.20 counts as 1.18 s.
      if (up >= 0) r.capsizedSince = -1;
      else if (r.capsizedSince < 0) r.capsizedSince = t;
      if (r.capsizedSince >= 0) r.longestCapsized = std::max(r.longestCapsized, t - r.capsizedSince);
    }
  });
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    // A boat that never comes upright ends near 4 here, beyond both the 2 s and the 3 s limit.
    EXPECT_LE(r.uprightFrom, r.uprightBy);
    EXPECT_LE(r.longestCapsized, 2.0f);
  }
}

TEST_F(BoatTemplatesTest, ShowcaseModelsAreStillModels) {
  for (int i = 0; i < 4; ++i) {
    Entity* e = world->instantiate(*world->loadTemplate("PlayerBoatShowcase_" + std::to_string(i)), vec3(0), quat(1, 0, 0, 0));
    EXPECT_EQ(e->getComponent<Rigidbody>(), nullptr);
    EXPECT_NE(e->getComponentInChildren<BoatModel>(), nullptr);
  }
}

TEST_F(BoatTemplatesTest, EveryStyleBuildsAClosedModelWithAllPaints) {
  for (const std::string& s : BoatMeshes::styles()) {
    auto m = BoatMeshes::mesh(s);
    ASSERT_NE(m, nullptr) << s;
    EXPECT_EQ(m->subMeshCount(), int(kPaintCount));
    // An empty index list would mean a paint that draws nothing.
    for (int p = 0; p < kPaintCount; ++p) EXPECT_FALSE(m->indices(p).empty()) << s << " paint " << p;
    for (int p = 0; p < kPaintCount; ++p)
      for (uint32_t i : m->indices(p)) ASSERT_LT(i, m->vertexCount());
    EXPECT_EQ(m->normals().size(), m->vertexCount());
  }
  // An unknown style has to give null, not a fallback mesh.
  EXPECT_EQ(BoatMeshes::mesh("dinghy"), nullptr);
}

}  // namespace
