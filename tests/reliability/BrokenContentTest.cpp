// Broken scene content and scripts, one case each: every one is refused at load (or as a script
// error) with a message that says where and what, never a crash later or a silently wrong value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/Automation.h"
#include "game/GameTypes.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "tests/reliability/Harness.h"
#include "tests/support/LogCapture.h"

using namespace iw;
using namespace iw::reliability;
using ::testing::HasSubstr;
using iw::test::LogCapture;

namespace {

// A one-boat scene: a root with a child that carries the component under test.
Json boatScene(const Json& component, const Json& childExtra = Json::object()) {
  // The component goes into an explicit one-element array, because a bare brace list around a
  // single Json value can be taken as a copy of that value instead of an array.
  Json deck = {{"name", "Deck"}, {"components", Json::array({component})}};
  // The extra keys land beside "name" and "components", so {"position", ...} moves the child. An
  // extra that carried "components" would replace the component under test.
  deck.update(childExtra);
  return {{"entities", Json::array({{{"name", "Boat"}, {"children", Json::array({deck})}}})}};
}

// Built as text: a value this deep is what is refused, so nothing here may walk it as JSON.
std::string nestedEntities(int depth) {
  // Writes all the openings, one leaf, then as many closings, so the text stays well-formed and
  // depth is its only defect. Each entity adds two levels of JSON, its object and its "children"
  // array: 15000 entities nest about 30000 brackets deep.
  std::string s = R"({"entities": [)";
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  s += R"({"name": "Leaf"})";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

// A depth of 3 gives [[[]]].
std::string nestedArrayText(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// One scene and its expected outcome. Unless a case sets loads, it must end in a LoadError.
struct SceneCase {
  const char* name;
  std::string text;                   // the scene file
  std::vector<std::string> messages;  // all in the load error, or in the log when it loads
  bool loads = false;
};

std::vector<SceneCase> sceneCases() {
  auto scene = [](const Json& c, const Json& extra = Json::object()) { return boatScene(c, extra).dump(); };
  const Json renderer = {{"type", "MeshRenderer"}, {"mesh", "cube"}, {"material", "lit"}};
  // Changes one field in a copy of the working renderer, so an error can only come from that field
  // and the next case starts from sound values again.
  auto with = [&](const char* k, const Json& v) {
    Json r = renderer;
    r[k] = v;
    return r;
  };
  // The path follows the names that boatScene gives the root and its child. Renaming either there
  // breaks the cases that expect this prefix.
  const std::string where = "Case.json: entity 'Boat/Deck'";
  // The first case is the control: it shows that the shared scene loads, so the refusals below
  // come from the value each case breaks. The numbers sit just past a type's range: 1e39 fits a
  // double but not a float, which ends near 3.4e38, and 4294967446 is 2^32 + 150, which cut to 32
  // bits would pass as a plausible 150.
  return {
      {"sound content loads", scene(renderer), {}, true},
      {"misspelt material", scene(with("material", "litt")),
       {where, "component 'MeshRenderer'", "field 'material'", "no material named 'litt'"}},
      {"unknown mesh", scene(with("mesh", "cubee")), {where, "field 'mesh'", "no mesh named 'cubee'"}},
      {"unknown texture", scene(with("texture", "nope")), {where, "field 'texture'", "no texture named 'nope'"}},
      {"missing sound file", scene({{"type", "AudioSource"}, {"clip", "nope"}}),
       {where, "field 'clip'", "audio clip 'nope': no such file"}},
      {"broken sound file", scene({{"type", "AudioSource"}, {"clip", "garbage"}}),
       {"audio clip 'garbage'", "stays silent"}, true},
      {"float beyond range", scene({{"type", "Light"}, {"intensity", 1e39}}),
       {where, "field 'intensity'", "out of range for a float: 1e+39"}},
      {"position beyond float range", scene(renderer, {{"position", {1e300, 0, 0}}}),
       {where, "out of range for a float"}},
      {"position far out", scene(renderer, {{"position", {0, 0, -2e7}}}), {where, "'position'", "further out"}},
      {"negative scale", scene(renderer, {{"scale", {1, -1, 1}}}), {where, "'scale'", "negative"}},
      {"negative box size", scene({{"type", "BoxCollider"}, {"size", {1, -2, 1}}}),
       {where, "field 'size'", "must not be negative"}},
      {"negative sphere radius", scene({{"type", "SphereCollider"}, {"radius", -1}}),
       {where, "field 'radius'", "must not be negative"}},
      {"zero canvas size", scene({{"type", "CanvasScaler"}, {"referenceResolution", {0, 600}}}),
       {where, "field 'referenceResolution'", "above 0"}},
      {"field of view 1e30", scene({{"type", "Camera"}, {"fieldOfView", 1e30}}),
       {where, "field 'fieldOfView'", "between 0 and 180"}},
      {"integer beyond 32 bits", scene({{"type", "Canvas"}, {"sortingOrder", 4294967446LL}}),
       {where, "field 'sortingOrder'", "integer out of range: 4294967446"}},
      {"entities nested 15000 deep", nestedEntities(15000), {"Case.json", "nested deeper than 512 levels"}},
      {"value nested 50000 deep",
       R"({"entities": [{"name": "Boat", "components": [{"type": "Light", "intensity": )" + nestedArrayText(50000) +
           "}]}]}",
       {"Case.json", "nested deeper than 512 levels"}},
      {"huge value of the wrong type", scene({{"type", "Light"}, {"intensity", std::string(1 << 20, 'x')}}),
       {where, "field 'intensity'", "expected float, found text \"xxx"}},
  };
}

}  // namespace

TEST(BrokenContent, EveryBrokenSceneFailsAtLoadSayingWhereAndWhat) {
  registerAllTypes();
  ScratchDir assets("broken");
  fs::create_directories(assets / "scenes");
  fs::create_directories(assets / "audio");
  // Shaders and textures are links to the real ones, so the sound scene finds what it needs, while
  // scenes and audio are the test's own folders.
  for (const char* shared : {"shaders", "textures"}) fs::create_directory_symlink(fs::path(IW_TEST_DIR) / ".." / "assets" / shared, assets / shared);
  writeFile(assets / "audio/garbage.wav", "RIFF but then nothing a sound file needs");
  for (const SceneCase& c : sceneCases()) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, which is why the messages can all expect "Case.json".
    writeFile(assets / "scenes/Case.json", c.text);
    // A new store and world for each case keep one failed load from affecting the next. The store
    // is declared first so that it outlives the world that points to it.
    Store store;
    World world(assets.path().string());
    world.setStore(&store);
    // Capturing starts before the load, since a case that loads despite broken content reports it
    // only in the log.
    LogCapture log;
    try {
      world.loadSceneNow("Case");
      EXPECT_TRUE(c.loads) << "loaded without an error";
      for (const std::string& m : c.messages) EXPECT_TRUE(log.has(m)) << "the log lacks: " << m;
    } catch (const LoadError& e) {
      EXPECT_FALSE(c.loads) << e.what();
      for (const std::string& m : c.messages) EXPECT_THAT(e.what(), HasSubstr(m));
      // This matters for the case with a text of 1 MiB: quoting the value whole would make the
      // message over a million characters long.
      EXPECT_LT(std::string(e.what()).size(), 600u) << "the message is not a bounded excerpt";
    }
  }
}

namespace {

// Exit code 2 is expected where the script is refused, 1 where it runs but a check in it fails.
struct ScriptCase {
  const char* name;
  std::string text;
  int exitCode;
  std::string message;
};

}  // namespace

TEST(BrokenContent, ScriptsRefuseWhatTheStoreCannotHoldAndPrintAnyStoredText) {
  registerAllTypes();
  ScratchDir dir("brokenscript");
  const ScriptCase cases[] = {
      {"integer beyond 32 bits", R"({"steps": [{"store": {"Currency": 4294967446}}]})", 2,
       R"("Currency" 4294967446 is outside the 32-bit integer range)"},
      {"negative integer beyond 32 bits", R"({"steps": [{"store": {"Currency": -2147483649}}]})", 2,
       "outside the 32-bit integer range"},
      {"float beyond range", R"({"steps": [{"store": {"MusicVolume": 1e39}}]})", 2, "out of range for a float"},
      {"text too long", Json{{"steps", {{{"store", {{"GameId", std::string(Store::kMaxTextBytes + 1, 'a')}}}}}}}.dump(),
       2, R"("GameId" is longer than 1048576 bytes)"},
      {"value nested 50000 deep", R"({"steps": [{"log": )" + nestedArrayText(50000) + "}]}", 2,
       "nested deeper than 512 levels"},
      // A text that is not UTF-8 (stored by an older build, say) in a failed check and a dump.
      {"stored text that is not UTF-8", R"({"steps": [{"expect": {"store.Note": "x"}}, {"dump": "state.json"}]})", 1,
       R"(found "ab\xffcd")"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "script.json";
    writeFile(file, c.text);
    Store store;
    // The literal is split because a hex escape takes in every hex digit that follows, and c and d
    // are hex digits. Joined, it would no longer mean the byte ff followed by "cd".
    store.setString("Note", "ab\xff" "cd");
    World world(std::string(IW_TEST_DIR) + "/../assets");
    world.setStore(&store);
    // The script names its dump without a folder, and the test reads it back from this one.
    world.setWriteDir((dir / "data").string());
    fs::create_directories(dir / "data");
    std::ostringstream out;
    Automation a(world, store, {}, out);
    EXPECT_EQ(a.runFile(file.string(), 1.0f / 30.0f), c.exitCode) << out.str();
    EXPECT_THAT(out.str(), HasSubstr(c.message));
    // Checked after every case, so a value that was reported as refused but stored anyway, perhaps
    // wrapped or clipped, is still caught.
    EXPECT_FALSE(store.hasKey("Currency") || store.hasKey("MusicVolume") || store.hasKey("GameId"))
        << "a refused value was stored";
  }
  // The dump went to the data folder, with the byte escaped.
  const std::string dump = readFile(dir / "data/state.json");
  // In this raw string both backslashes are literal: the file holds a JSON-escaped backslash, so a
  // parser gives back the visible text \xff and not the raw byte.
  EXPECT_THAT(dump, HasSubstr(R"("Note": "ab\\xffcd")"));
  // With exceptions turned off, parse returns a discarded value for bad JSON, so a broken dump
  // fails here as an ordinary expectation.
  EXPECT_FALSE(Json::parse(dump, nullptr, false).is_discarded());
}

TEST(BrokenContent, AnEndlessScriptFileIsRefused) {
  registerAllTypes();
  Store store;
  World world(std::string(IW_TEST_DIR) + "/../assets");
  world.setStore(&store);
  std::ostringstream out;
  Automation a(world, store, {}, out);
  // The device never reaches an end of file, so the limit has to apply while reading. Waiting for
  // the end to learn the size would hang the test.
  EXPECT_EQ(a.runFile("/dev/zero", 1.0f / 30.0f), 2);
  EXPECT_THAT(out.str(), HasSubstr("/dev/zero: larger than 64 MB"));
}

// The store itself refuses a value it should not hold, and keeps the one it had.
TEST(BrokenContent, TheStoreRefusesHugeTextsAndKeys) {
  Store s;
  s.setString("GameId", "kept");
  LogCapture log;
  // One byte over the limit, the smallest text that must be refused. The earlier value has to
  // survive, not be cleared or replaced by a shortened text.
  s.setString("GameId", std::string(Store::kMaxTextBytes + 1, 'a'));
  s.setInt(std::string(Store::kMaxKeyBytes + 1, 'k'), 1);
  EXPECT_EQ(s.getString("GameId"), "kept");
  // Still one entry: the overlong key was not added, not even in a shortened form.
  EXPECT_EQ(s.entries().size(), 1u);
  EXPECT_TRUE(log.has("not saving 'GameId'"));
}
