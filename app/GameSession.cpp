#include "app/GameSession.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "app/Automation.h"
#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace iw {

namespace fs = std::filesystem;

// The engine systems this run uses; modules add theirs here as they are installed.
struct GameSession::Systems {
  std::vector<std::unique_ptr<WorldSystem>> owned;
};

GameSession::GameSession(SessionOptions o) : o_(std::move(o)), systems_(std::make_unique<Systems>()) {}

GameSession::~GameSession() {
  // The world goes first: its components may still talk to the systems while they are removed.
  world_.reset();
  systems_.reset();
  store_.reset();
}

static std::string defaultDataDir() {
  char* p = SDL_GetPrefPath("Ironwake", "Ironwake");
  std::string s = p ? p : "";
  SDL_free(p);
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s.empty() ? std::string(".") : s;
}

static std::string defaultAssetDir() {
  // Next to the executable first (installed), then the source tree the build came from.
  char* base = SDL_GetBasePath();
  std::string b = base ? base : "";
  SDL_free(base);
  for (const std::string& c : {b + "assets", b + "../assets", b + "../../assets"})
    if (!b.empty() && fs::exists(c + "/scenes/build.json")) return fs::canonical(c).string();
  return IW_ASSET_DIR;
}

bool GameSession::start() {
  Random::seed(o_.seed);
  if (o_.dataDir.empty()) o_.dataDir = defaultDataDir();
  std::error_code ec;
  fs::create_directories(o_.dataDir, ec);
  if (ec) log::warn("cannot create data folder {}: {}", o_.dataDir, ec.message());
  const std::string storePath = o_.dataDir + "/progress.db";
  if (o_.fresh) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(storePath + suffix, ec);
  }
  store_ = std::make_unique<Store>(storePath);
  world_ = std::make_unique<World>(o_.assetDir.empty() ? defaultAssetDir() : o_.assetDir);
  world_->setStore(store_.get());
  world_->setWriteDir(o_.dataDir);
  registerAllTypes();

  try {
    const Json build = readJsonFile(world_->assetPath("scenes/build.json"));
    std::vector<std::string> names;
    if (!build.contains("scenes") || !build["scenes"].is_array()) throw LoadError("scenes/build.json needs a \"scenes\" list");
    for (auto& n : build["scenes"]) {
      if (!n.is_string()) throw LoadError("scenes/build.json: scene names must be texts");
      names.push_back(n.get<std::string>());
    }
    if (names.empty()) throw LoadError("scenes/build.json lists no scene");
    world_->setBuildList(names);
  } catch (const LoadError& e) {
    std::cerr << "ironwake: " << e.what() << "\n";
    return false;
  }

  if (o_.level >= 0) store_->setInt("SelectedLevelIndex", o_.level);
  if (o_.vehicle >= 0) store_->setInt("SelectedPlayerCarIndex", o_.vehicle);

  const std::string first = o_.scene.empty() ? world_->buildList().front() : o_.scene;
  try {
    world_->loadSceneNow(first);
  } catch (const LoadError& e) {
    std::cerr << "ironwake: " << e.what() << "\n";
    return false;
  }
  return true;
}

void GameSession::frame(float dt) { world_->step(dt); }

int GameSession::run() {
  if (!o_.script.empty()) {
    Automation::Hooks hooks;
    hooks.frame = [this](float dt) { frame(dt); };
    Automation a(*world_, *store_, hooks, std::cout);
    return a.runFile(o_.script, o_.dt);
  }
  const bool fixed = o_.headless;
  auto last = std::chrono::steady_clock::now();
  for (int n = 0; !quit_ && (o_.frames < 0 || n < o_.frames); ++n) {
    float dt = o_.dt;
    if (!fixed) {
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    frame(dt);
  }
  return 0;
}

}  // namespace iw
