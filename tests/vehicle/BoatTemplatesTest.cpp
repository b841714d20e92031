/*
 * Loads the shipped boat templates and checks their structure, how they float, and the meshes they
 * are built from. Before each test the fixture writes reduced copies of the templates to a scratch
 * folder and points the world at it through assetDir(). The tests then instantiate templates by
 * name and inspect entities, children and components. The last test needs no template and asks
 * BoatMeshes directly.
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
    // The types must be registered before strip() runs, because it drops each component the
    // registry does not know; with an empty registry nothing would be kept. BoatWorld::SetUp()
    // registers them a second time.
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerHealthBarTypes();
    registerVehicleTypes();
    const fs::path assets(IW_ASSET_DIR);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    // The large folders are linked, not copied. remove_all does not follow symlinks, so clearing
    // the scratch folder deletes the links and leaves the real assets alone.
    for (const char* sub : {"audio", "shaders", "textures", "data"})
      if (fs::exists(assets / sub)) fs::create_directory_symlink(assets / sub, dir_ / sub);
    for (auto& f : fs::directory_iterator(assets / "templates")) {
      const std::string n = f.path().filename().string();
      // rfind with position 0 is a prefix test, so PlayerBoatShowcase files pass as well as the
      // numbered player boats.
      if (n.rfind("PlayerBoat", 0) != 0 && n.rfind("EnemyBoat", 0) != 0) continue;
      Json j = readJsonFile(f.path().string());
      strip(j["entity"]);
      std::ofstream(dir_ / "templates" / n) << j.dump(1);
    }
    // This comes last because it creates the World from assetDir(), which by then must name a
    // filled folder.
    BoatWorld::SetUp();
  }
  void TearDown() override {
    BoatWorld::TearDown();
    std::error_code ec;
    // The world is gone before its files are. The error_code overload keeps a failed delete from
    // throwing out of the teardown.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string assetDir() const override { return dir_.string(); }
  // Per process: ctest runs the cases of this suite side by side.
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("iw_boat_templates_" + std::to_string(getpid()));
  // Edits the JSON in place and descends through all children, so nested entities lose their
  // unknown components too. The order of the remaining components is kept.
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
    // x grows before it is used, so the boats stand at 30, 60, 90 and 120 and do not overlap.
    Entity* e = world->instantiate(*world->loadTemplate(name), {x += 30, 0, 0}, quat(1, 0, 0, 0));
    EXPECT_EQ(e->tag, "Player");
    EXPECT_NE(e->getComponent<Rigidbody>(), nullptr);
    EXPECT_NE(e->getComponent<BoatController>(), nullptr);
    EXPECT_NE(e->getComponent<Collider>(), nullptr) << "the collider is on the Player-tagged entity";
    auto* bar = e->getComponent<HealthBar>();
    ASSERT_NE(bar, nullptr) << "the bar is on the Player-tagged entity itself";
    EXPECT_EQ(bar->GetValue(), bar->maxValue);
    // An ASSERT, because child(0) and child(1) are read next; on failure it ends the test, and
    // later templates go unchecked.
    ASSERT_GE(e->childCount(), 2u);
    EXPECT_EQ(e->child(1)->name, "Shield") << "child index 1 is the shield visual";
    EXPECT_FALSE(e->child(1)->activeSelf());
    auto* mr = e->child(0)->getComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    ASSERT_NE(mr->mesh(), nullptr);
    // Submeshes and materials are both counted against kPaintCount, so that each paint has a
    // submesh and a material to go with it.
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
    // With its driver enabled an enemy boat could steer away or ram its neighbours; this test is
    // about floating only.
    e->getComponent<ComputerDriver>()->setEnabled(false);
    boats.push_back(e);
  }
  run(8);
  for (Entity* e : boats) {
    EXPECT_NEAR(e->position().y, 0.0f, 0.08f) << e->name;
    EXPECT_GT(e->up().y, 0.99f) << e->name;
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
    for (int p = 0; p < kPaintCount; ++p) EXPECT_FALSE(m->indices(p).empty()) << s << " paint " << p;
    // An index at or past the vertex count would read outside the vertex data. ASSERT stops at the
    // first bad one instead of reporting thousands.
    for (int p = 0; p < kPaintCount; ++p)
      for (uint32_t i : m->indices(p)) ASSERT_LT(i, m->vertexCount());
    EXPECT_EQ(m->normals().size(), m->vertexCount());
  }
  // An unknown style gives null, not a fallback mesh.
  EXPECT_EQ(BoatMeshes::mesh("dinghy"), nullptr);
}

}  // namespace
