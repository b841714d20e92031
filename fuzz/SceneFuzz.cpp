// Scene and template files: the input is written as a scene and as a template, both are read,
// and the scene is loaded and run for a couple of frames. Bad content must end in a LoadError.
#include <filesystem>

#include "fuzz/FuzzUtil.h"
#include "game/GameTypes.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace fs = std::filesystem;

namespace {

std::string g_assets;

// Our own templates and data stay reachable by name, next to the fuzzed files.
void linkAll(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (auto& e : fs::directory_iterator(from, ec)) fs::create_symlink(e.path(), to / e.path().filename(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  iw::fuzz::quietLog();
  iw::registerAllTypes();
  g_assets = iw::fuzz::makeScratchDir("scene");
  const fs::path src = fs::path(IW_SOURCE_DIR) / "assets";
  std::error_code ec;
  for (auto& e : fs::directory_iterator(src, ec)) {
    const auto name = e.path().filename();
    if (name == "templates" || name == "scenes") linkAll(e.path(), fs::path(g_assets) / name);
    else fs::create_symlink(e.path(), fs::path(g_assets) / name, ec);
  }
  linkAll(fs::path(IW_SOURCE_DIR) / "tests/fixtures/assets/templates", fs::path(g_assets) / "templates");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  iw::fuzz::writeBytes(g_assets + "/scenes/FuzzScene.json", data, size);
  iw::fuzz::writeBytes(g_assets + "/templates/FuzzTemplate.json", data, size);
  iw::Store store;
  iw::World world(g_assets);
  world.setStore(&store);
  world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene", "RampEditor"});
  try {
    world.loadTemplate("FuzzTemplate");
  } catch (const iw::LoadError&) {
  }
  try {
    world.loadSceneNow("FuzzScene");
  } catch (const iw::LoadError&) {
    return 0;
  }
  for (int i = 0; i < 2; ++i) world.step(1.0f / 60.0f);
  return 0;
}
