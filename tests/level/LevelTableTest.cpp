// The per-level table as the game loads it: the level cards of the main menu say what the level
// scene spawns, the totals match the spawns, and no mine lies on an enemy's first run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/GameSession.h"
#include "game/level/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace iw {
namespace {

// Starts a whole game session without a window at the main menu. Its data folder carries the
// process id, so parallel runs don't share a store.
struct LevelTable : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("iw-level-table-" + std::to_string(getpid()))).string();
  std::unique_ptr<GameSession> session;
  void SetUp() override {
    SessionOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.fresh = true;
    o.scene = "MainMenu";
    session = std::make_unique<GameSession>(o);
    ASSERT_TRUE(session->start());
  }
  void TearDown() override {
    // The session goes first, while its folder still exists. The error_code form keeps a failed
    // clean-up from throwing.
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  World& world() { return session->world(); }
  // The style of boat an enemy template builds ("raider", "brute"...).
  std::string styleOf(const std::string& tmpl) {
    const Json j = readJsonFile(world().assetPath("templates/" + tmpl + ".json"));
    for (const Json& child : j["entity"]["children"])
      for (const Json& c : child["components"])
        if (c["type"] == "BoatModel") return c["style"];
    return "?";
  }
};

float segmentDistance(vec3 p, vec3 a, vec3 b) {
  const vec2 P(p.x, p.z), A(a.x, a.z), B(b.x, b.z);
  const vec2 d = B - A;
  const float t = glm::clamp(glm::dot(P - A, d) / std::max(glm::dot(d, d), 1e-6f), 0.0f, 1.0f);
  return glm::length(P - (A + t * d));
}

TEST_F(LevelTable, CardsSayWhatEachLevelSpawnsAndMinesStayOffTheFirstRuns) {
  // The cards are read before GamePlay is loaded, because that load replaces the menu.
  std::vector<std::string> cards;
  for (int level = 0; level < 10; ++level) {
    Entity* e = world().find("Canvas/LevelPanel/ScrollView/Viewport/Content/Level" + std::to_string(level) + "/Enemies");
    ASSERT_NE(e, nullptr) << level;
    cards.push_back(e->getComponent<ui::Text>()->text);
  }
  session->store().setInt("SelectedLevelIndex", 0);
  world().loadSceneNow("GamePlay");
  GameManager* gm = GameManager::instance;
  ASSERT_NE(gm, nullptr);
  int mines = 0;
  for (int level = 0; level < 10; ++level) {
    const std::vector<int32_t> slots = GameManager::spawnSlots(level);
    std::map<int, int> kinds;  // template index -> count, in the catalogue's order
    std::map<int, std::string> names;
    for (int32_t k : slots) {
      const std::string& t = gm->Enemy_Vehicles.at(size_t(k)).name;
      // The last character of a template name must be its digit, which also sets the order of
      // kinds on the card.
      const int index = t.back() - '0';
      ++kinds[index];
      names[index] = styleOf(t);
    }
    // Two of a first kind "raider" and one of a second kind "brute" give "2 raiders, 1 brute".
    std::string expected;
    for (auto [index, n] : kinds)
      expected += (expected.empty() ? "" : ", ") + std::to_string(n) + " " + names[index] + (n == 1 ? "" : "s");
    EXPECT_EQ(cards[size_t(level)], expected) << "level " << level;
    EXPECT_EQ(gm->Total_Enemy.at(size_t(level)), int32_t(slots.size())) << "level " << level;

    Entity* group = world().find("Levels/Level" + std::to_string(level));
    ASSERT_NE(group, nullptr);
    const vec3 start = gm->Player_Spawn.at(size_t(level))->position();
    for (auto& child : group->children()) {
      if (child->name != "Bomb") continue;
      ++mines;
      for (int32_t k : slots) {
        const vec3 spawn = gm->Enemy_Spawn.at(size_t(k))->position();
        EXPECT_GT(segmentDistance(child->position(), spawn, start), 20.0f) << "level " << level << " slot " << k;
      }
    }
  }
  // Without this count, renamed or missing mines would let the distance check pass by comparing
  // nothing.
  EXPECT_EQ(mines, 7) << "the mined levels, from the seventh on, have their mines";
}

}  // namespace
}  // namespace iw
