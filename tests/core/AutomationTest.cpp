/*
 * Runs small JSON scripts through Automation against the fixture scene and checks both the exit
 * code and the printed report. A script whose expectations hold returns 0, failed expectations
 * return 1, and a script that cannot be carried out returns 2. The fixture owns the world, the
 * store and the output stream, and each test starts from a freshly loaded scene.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TestComponents.h"
#include "app/Automation.h"
#include "platform/store/Store.h"

using namespace iw;
using namespace iw::test;

namespace {

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    world.setStore(&store);
    world.setBuildList({"Fixture", "Second"});
    world.loadSceneNow("Fixture");
  }
  // Clears the output first, so it holds the report of the latest script only. The world and store
  // carry over between calls within a test. Frames are 1/60 s long.
  int run(const char* script) {
    out.str("");
    Automation a(world, store, {}, out);
    const int rc = a.run(Json::parse(script), 1.0f / 60);
    return rc;
  }
  World world{std::string(IW_TEST_DIR) + "/fixtures/assets"};
  Store store;
  std::ostringstream out;
};

}  // namespace

TEST_F(AutomationTest, PassingScriptCoversTheLanguage) {
  // No step before "frames" advances time, so 3 frames plus 0.5 s at 60 per second make the 33
  // expected for both the frame number and the updates; a step added earlier that runs frames
  // would shift this. Reaching 40 updates then takes 7 more frames, well inside the timeout.
  // Bounds are inclusive: 42 sits on the very edge of 41.5 +- 0.5, and 8 on the low end of [8, 9].
  const int rc = run(R"({"steps": [
    {"store": {"Currency": 1250, "MusicVolume": 0.4, "Name": "x"}},
    {"expect": {"store.Currency": 1250, "store.MusicVolume": 0.4, "store.Name": "x", "store.Absent": null}},
    {"expect": {"Plain.number": 7, "Holder:Plain.words": "ahoy", "Plain.other.name": "Child",
                "Plain.numbers.2": 3, "Plain.where.1": 2, "StageList.stages.1.title": "two",
                "StageList.stages.1.marks.0.name": "Child", "Holder/Child.label": "loaded",
                "Panel.active": false, "Panel/Ok.activeInHierarchy": false, "scene.name": "Fixture",
                "time.scale": 1}},
    {"set": {"Plain.number": 8, "Holder.position": [1, 2, 3], "Panel.active": true}},
    {"expect": {"Plain.number": 8, "Panel/Ok.activeInHierarchy": true}},
    {"expect_near": {"Holder.position": [[1, 2, 3], 0.001], "Plain.ratio": [0.5, 0.01]}},
    {"expect_range": {"Plain.number": [8, 9]}},
    {"call": "Plain.Twice", "args": [21], "expect": 42, "expect_near": [41.5, 0.5], "expect_range": [40, 44]},
    {"set": {"Plain.where": [1, 2, 3]}},
    {"call": "Plain.Where", "expect_near": [[1, 2.05, 3], 0.1]},
    {"call": "Holder/Child:Recorder.Ping"},
    {"frames": 3},
    {"seconds": 0.5},
    {"expect_range": {"time.frame": [33, 33], "Holder/Child.updates": [33, 33]}},
    {"set": {"Holder.tag": "Player"}},
    {"expect": {"count.tag.Player": 1}},
    {"until": {"Holder/Child.updates": 40}, "timeout_seconds": 1},
    {"clear_store": true},
    {"expect": {"store.Currency": null}},
    {"load": "Second"},
    {"expect": {"scene.name": "Second"}}
  ]})");
  EXPECT_EQ(rc, 0) << out.str();
  EXPECT_NE(out.str().find("0 failed"), std::string::npos) << out.str();
}

TEST_F(AutomationTest, FailedExpectationsAreReportedOneLineEach) {
  // A failed expectation does not stop the script. Step 1 passes, step 2 fails twice, and steps 3
  // and 4 fail once each, which gives the 1 passed and 4 failed below. Steps are numbered from 1.
  const int rc = run(R"({"steps": [
    {"expect": {"Plain.number": 7}},
    {"expect": {"Plain.number": 6, "store.Currency": 5}},
    {"until": {"Plain.number": 100}, "timeout_seconds": 0.1},
    {"call": "Plain.Where", "expect_near": [[9, 9, 9], 0.1]}
  ]})");
  EXPECT_EQ(rc, 1);
  const std::string s = out.str();
  EXPECT_NE(s.find("step 2: Plain.number: expected 6, found 7"), std::string::npos) << s;
  EXPECT_NE(s.find("step 2: store.Currency: expected 5, found null"), std::string::npos) << s;
  EXPECT_NE(s.find("step 3: Plain.number: expected 100"), std::string::npos) << s;
  EXPECT_NE(s.find("step 4: Plain.Where: expected [9,9,9] +- 0.1, found ["), std::string::npos) << s;
  EXPECT_NE(s.find("1 passed, 4 failed"), std::string::npos) << s;
}

TEST_F(AutomationTest, ScriptErrorsExitWithTwo) {
  // Each script breaks one thing: the top-level key, the step name, a path, a field, an operation,
  // its argument count, a scene, a click target or a key step.
  const char* bad[] = {
      R"({"stepz": []})",
      R"({"steps": [{"jump": 3}]})",
      R"({"steps": [{"expect": {"NoSuchThing.x": 1}}]})",
      R"({"steps": [{"expect": {"Plain.nosuchfield": 1}}]})",
      R"({"steps": [{"call": "Plain.NoSuchOp"}]})",
      R"({"steps": [{"call": "Plain.Twice", "args": []}]})",
      R"({"steps": [{"load": "NoSuchScene"}]})",
      R"({"steps": [{"click": "Holder"}]})",
      R"({"steps": [{"key_down": "W"}]})",
  };
  for (const char* s : bad) {
    EXPECT_EQ(run(s), 2) << s << "\n" << out.str();
    EXPECT_NE(out.str().find("script error"), std::string::npos) << out.str();
  }
}

TEST_F(AutomationTest, DumpHasSceneTimeStoreAndEntities) {
  // Written straight to the store, with no script run, so the dump must read live state.
  store.setInt("Currency", 3);
  Automation a(world, store, {}, out);
  const Json d = a.dumpState();
  EXPECT_EQ(d["scene"], "Fixture");
  EXPECT_EQ(d["store"]["Currency"], 3);
  ASSERT_TRUE(d["entities"].is_array());
  bool found = false;
  // Entities are listed flat under their full path, so the child is looked for by path and not by
  // position.
  for (auto& e : d["entities"])
    if (e["path"] == "Holder/Child") {
      found = true;
      EXPECT_EQ(e["components"][0], "Recorder");
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(d["time"].contains("frame"));
}
