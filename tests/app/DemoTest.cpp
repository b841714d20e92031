// The demo run against the real level scene: it reports what the level manager does, presses
// next level after a win and restart after a loss, and gives up after its retries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Demo.h"
#include "app/GameSession.h"
#include "app/RunStats.h"
#include "game/level/GameManager.h"
#include "platform/core/Reflection.h"

namespace iw {
namespace {

struct DemoRun : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("iw-demo-test-" + std::to_string(getpid()))).string();
  std::unique_ptr<GameSession> session;
  std::ostringstream out;
  std::unique_ptr<Demo> demo;
  bool running = true;

  void start(Demo::Options d) {
    SessionOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.fresh = true;
    o.autopilot = false;  // the test decides every outcome
    session = std::make_unique<GameSession>(o);
    ASSERT_TRUE(session->start());
    demo = std::make_unique<Demo>(session->world(), session->store(), out, d);
  }
  // Runs frames until the demo's output holds `text` (or it ends, or the frames run out).
  bool runUntil(const std::string& text, int frames = 600) {
    for (int i = 0; i < frames && running; ++i) {
      if (out.str().find(text) != std::string::npos) return true;
      session->frame(1.0f / 60.0f);
      running = demo->afterFrame();
    }
    return out.str().find(text) != std::string::npos;
  }
  GameManager& gm() { return *GameManager::instance; }
  void TearDown() override {
    demo.reset();
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TEST_F(DemoRun, AWinPressesNextLevelAndTheLastWinEndsTheDemo) {
  start({.firstLevel = 0, .levels = 2});
  ASSERT_TRUE(runUntil("level 0 started: 1 enemy\n"));
  runUntil("", 5);
  gm().Enemy_Count();  // the level's one kill report: completes it
  ASSERT_TRUE(runUntil("level 0 complete at"));
  ASSERT_TRUE(runUntil("level 1 started: 2 enemies\n"));
  EXPECT_EQ(gm().Level_Index, 1);
  EXPECT_EQ(session->store().getInt("SelectedLevelIndex"), 1);
  gm().Enemy_Count();
  gm().Enemy_Count();
  EXPECT_FALSE(runUntil("level 2 started", 300));
  EXPECT_FALSE(running) << out.str();
  demo->finish(false);
  EXPECT_NE(out.str().find("demo over: 2 of 2 levels won"), std::string::npos) << out.str();
  EXPECT_EQ(demo->exitCode(), 0);
}

TEST_F(DemoRun, ALossRestartsUntilTheRetriesRunOutThenTheDemoFails) {
  start({.firstLevel = 3, .levels = 1, .retries = 1});
  ASSERT_TRUE(runUntil("level 3 started: 4 enemies\n"));
  gm().OnFail();
  ASSERT_TRUE(runUntil("level 3 started: 4 enemies (attempt 2)"));
  EXPECT_NE(out.str().find("level 3 failed at"), std::string::npos);
  gm().OnFail();
  ASSERT_TRUE(runUntil("giving up level 3 after 2 attempts"));
  runUntil("never", 10);
  EXPECT_FALSE(running);
  EXPECT_EQ(demo->exitCode(), 1);
}

TEST_F(DemoRun, AnEnemyWhoseColliderGoesIsReportedDestroyed) {
  start({.firstLevel = 1, .levels = 1});
  ASSERT_TRUE(runUntil("level 1 started"));
  runUntil("", 30);
  std::vector<Entity*> enemies = session->world().findAllWithTag("EnemyCollider");
  ASSERT_EQ(enemies.size(), 2u);
  enemies[0]->setActive(false);  // what a fatal ram does to the vessel's collider
  ASSERT_TRUE(runUntil("  enemy destroyed at "));
  EXPECT_NE(out.str().find(" s (1 left)"), std::string::npos) << out.str();
  EXPECT_EQ(demo->enemiesDestroyed(), 1);
}

// Stats of a short run without the counting allocator (only the game executable has it).
TEST(RunStatsTest, WritesEveryFigureOfARun) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("iw-stats-test-" + std::to_string(getpid()))).string();
  SessionOptions o;
  o.headless = true;
  o.dataDir = dir;
  o.fresh = true;
  o.scene = "GamePlay";
  o.level = 0;
  {
    GameSession s(o);
    ASSERT_TRUE(s.start());
    RunStats stats;
    for (int i = 0; i < 30; ++i) {
      stats.beginFrame(s.world());
      s.frame(1.0f / 60.0f);
      stats.endFrame(s.world());
    }
    ASSERT_TRUE(stats.write(dir + "/stats.json", nullptr));
  }
  std::ifstream f(dir + "/stats.json");
  const Json j = Json::parse(f);
  EXPECT_EQ(j["frames"], 30);
  EXPECT_NEAR(j["gameSeconds"].get<double>(), 0.5, 0.01);
  EXPECT_GT(j["gameSecondsPerWallSecond"].get<double>(), 0.0);
  for (const char* k : {"median", "p95", "p99", "max"}) EXPECT_GE(j["frameTimeMs"][k].get<double>(), 0.0) << k;
  EXPECT_LE(j["frameTimeMs"]["median"].get<double>(), j["frameTimeMs"]["max"].get<double>());
  EXPECT_EQ(j["heapAllocations"]["counted"], false);
  EXPECT_GT(j["peakResidentMB"].get<double>(), 1.0);
  EXPECT_TRUE(j["startToFirstMenuFrameSeconds"].is_null());  // this run never showed the menu
  EXPECT_GT(j["startToFirstLevelFrameSeconds"].get<double>(), 0.0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace iw
