// The automation script parser and runner: the input is a script, run against the real scenes.
// Every fault in a script must end as a script error (exit code 2), never a crash.
#include <sstream>

#include "app/Automation.h"
#include "fuzz/FuzzUtil.h"
#include "game/GameTypes.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace {

// A script may ask for any number of frames; the fuzzer stops it after a few.
struct OutOfFrames {};
constexpr int kFrameBudget = 120;

// Steps that write files at a path the script names are left out: a fuzzer would litter.
bool writesFiles(const iw::Json& script) {
  if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) return false;
  for (auto& s : script["steps"])
    if (s.is_object() && s.contains("dump")) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  iw::fuzz::quietLog();
  iw::registerAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Parsed the way the game reads a script file, with its limits.
  iw::Json script;
  try {
    script = iw::parseJson(std::string_view(reinterpret_cast<const char*>(data), size), "script");
  } catch (const iw::LoadError&) {
    return 0;
  }
  if (writesFiles(script)) return 0;
  iw::Store store;
  iw::World world(std::string(IW_SOURCE_DIR) + "/assets");
  world.setStore(&store);
  world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene", "RampEditor"});
  int frames = 0;
  iw::Automation::Hooks hooks;
  hooks.frame = [&](float dt) {
    if (++frames > kFrameBudget) throw OutOfFrames{};
    world.step(dt);
  };
  hooks.key = [](const std::string&, bool) {};
  std::ostringstream out;
  iw::Automation a(world, store, hooks, out);
  try {
    const int rc = a.run(script, 1.0f / 30.0f);
    if (rc < 0 || rc > 2) __builtin_trap();
  } catch (const OutOfFrames&) {
  }
  return 0;
}
