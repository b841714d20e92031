// Inputs the fuzzers found that once did harm, kept as fixtures so the harm stays fixed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/Automation.h"
#include "game/GameTypes.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "tests/reliability/Harness.h"

using namespace iw;
using namespace iw::reliability;

namespace {

fs::path fixtures(const char* kind) { return fs::path(IW_TEST_DIR) / "reliability" / "fixtures" / kind; }

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// A saved file whose key index disagrees with its rows passed the quick check; the next write
// went to the wrong row and was gone after a restart. Such a file is now moved aside.
TEST(FuzzRegression, DamagedSavedFilesAreSetAsideAndWritesSurviveARestart) {
  const auto files = filesIn(fixtures("store"));
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    ScratchDir dir("fuzzstore");
    const std::string path = (dir / "progress.db").string();
    fs::copy_file(f, path);
    {
      Store s(path);
      for (auto& [k, v] : s.entries()) EXPECT_TRUE(s.hasKey(k));
      s.setInt("Currency", 150);
      ASSERT_TRUE(s.persistent());
    }
    Store again(path);
    EXPECT_EQ(again.lastMovedAsidePath(), "");
    EXPECT_EQ(again.getInt("Currency"), 150);
  }
}

// The file that showed it: the index still names "Currency" for a row that now says "Unlocked".
TEST(FuzzRegression, IndexThatDisagreesWithItsTableIsDamage) {
  ScratchDir dir("fuzzindex");
  const std::string path = (dir / "progress.db").string();
  fs::copy_file(fixtures("store") / "index_disagrees_with_table.db", path);
  const std::string bytes = readFile(path);
  Store s(path);
  EXPECT_THAT(s.lastMovedAsidePath(), ::testing::StartsWith(path + ".corrupt-"));
  EXPECT_EQ(readFile(s.lastMovedAsidePath()), bytes) << "the player's bytes are kept";
  EXPECT_TRUE(s.entries().empty());
}

// Scripts with a value of the wrong kind or size where a step wants a number, an index or a
// list, a number the store cannot hold or a value nested too deep once ended the game or stored
// a wrapped value. Each must now be a script error (exit code 2), and the run stays usable.
TEST(FuzzRegression, BrokenScriptsAreScriptErrors) {
  registerAllTypes();
  const auto files = filesIn(fixtures("script"));
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    Store store;
    World world(std::string(IW_TEST_DIR) + "/../assets");
    world.setStore(&store);
    world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene", "RampEditor"});
    int frames = 0;
    Automation::Hooks hooks;
    hooks.frame = [&](float dt) {
      ASSERT_LT(++frames, 10000) << "a script asked for more frames than it says";
      world.step(dt);
    };
    std::ostringstream out;
    Automation a(world, store, hooks, out);
    EXPECT_EQ(a.runFile(f.string(), 1.0f / 30.0f), 2) << out.str();
    EXPECT_THAT(out.str(), ::testing::HasSubstr("script error")) << out.str();
    // The same automation still runs a sound script afterwards.
    EXPECT_EQ(a.run(Json::parse(R"({"steps": [{"store": {"Currency": 5}}, {"expect": {"store.Currency": 5}}]})"), 1.0f / 30.0f), 0)
        << out.str();
  }
}

// Scene and template files that once ended the game instead of failing to load: each is now a
// load error that names the file, read as a scene and as a template.
TEST(FuzzRegression, BrokenSceneFilesFailToLoadWithTheirName) {
  registerAllTypes();
  const auto files = filesIn(fixtures("scene"));
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    ScratchDir assets("fuzzscene");
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "templates");
    fs::copy_file(f, assets / "scenes/Broken.json");
    fs::copy_file(f, assets / "templates/Broken.json");
    Store store;
    World world(assets.path().string());
    world.setStore(&store);
    for (const bool asScene : {true, false}) {
      try {
        if (asScene) world.loadSceneNow("Broken");
        else world.loadTemplate("Broken");
        ADD_FAILURE() << "loaded without an error";
      } catch (const LoadError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Broken.json")) << e.what();
      }
    }
  }
}
