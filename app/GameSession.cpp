#include "app/GameSession.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/Automation.h"
#include "app/Demo.h"
#include "app/HumanDriver.h"
#include "app/RunStats.h"
#include "game/GameTags.h"
#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/TrackCode.h"
#include "game/freemode/TrackCodes.h"
#include "game/ocean/Ocean.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/VehicleConfig.h"
#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/services/AdvertisingService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"

namespace iw {

namespace fs = std::filesystem;

// The engine systems this run uses; modules add theirs here as they are installed.
struct GameSession::Systems {
  // Declared first so it goes last: GPU resources are released while its context lives.
  std::unique_ptr<Window> window;
  RenderSystem* render = nullptr;
  InputSystem* input = nullptr;
  bool swapPending = false;
  std::vector<std::unique_ptr<WorldSystem>> owned;
};

GameSession::GameSession(SessionOptions o) : o_(std::move(o)), systems_(std::make_unique<Systems>()) {}

GameSession::~GameSession() {
  Input::removeFocusListener(focusListener_);
  Input::removeLowMemoryListener(lowMemoryListener_);
  human_.reset();
  // The world goes first: its components may still talk to the systems while they are removed,
  // and its end (World::~World) is the one place that tells every system the world is gone.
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

// A data folder from the command line: not empty, and a folder (or one we can create).
static bool usableDataDir(const std::string& dir) {
  if (dir.empty()) {
    std::cerr << "ironwake: --data-dir is empty; name the folder for saved progress\n";
    return false;
  }
  std::error_code ec;
  const fs::file_status st = fs::status(dir, ec);
  if (fs::exists(st) && !fs::is_directory(st)) {
    std::cerr << "ironwake: --data-dir " << dir << " is not a folder\n";
    return false;
  }
  if (!fs::exists(st)) {
    fs::create_directories(dir, ec);
    if (ec) {
      std::cerr << "ironwake: --data-dir " << dir << " cannot be created: " << ec.message() << "\n";
      return false;
    }
  }
  return true;
}

// After --assets: the IRONWAKE_ASSETS variable, then the installed layout next to the
// executable (<prefix>/bin/ironwake with <prefix>/share/ironwake), then the source tree the
// build came from.
static std::string defaultAssetDir() {
  if (const char* env = std::getenv("IRONWAKE_ASSETS"); env && *env) return env;
  char* base = SDL_GetBasePath();
  const std::string b = base ? base : "";
  SDL_free(base);
  std::error_code ec;
  if (!b.empty()) {
    const fs::path installed = fs::path(b) / ".." / "share" / "ironwake";
    if (fs::exists(installed / "scenes" / "build.json", ec)) return fs::canonical(installed, ec).string();
  }
  return IW_ASSET_DIR;
}

bool GameSession::start() {
  Random::seed(o_.seed);
  const bool playerDriven = o_.autopilot;  // asked for, before settleOptions keeps it for the expert only
  if (!settleOptions()) return false;
  openStore();
  if (!createWorld() || !openWindow() || !addSystems() || !readBuildList()) return false;
  focusListener_ = Input::addFocusListener([this](bool focused) { onFocus(focused); });
  lowMemoryListener_ = Input::addLowMemoryListener([this] {
    const size_t n = world_->dropCaches();
    log::info("low memory: {} cached scenes, templates and data assets dropped", n);
  });

  if (o_.level >= 0) store_->setInt("SelectedLevelIndex", o_.level);
  if (o_.vehicle >= 0) store_->setInt("SelectedPlayerCarIndex", o_.vehicle);

  if (playerDriven && o_.driver == "human") human_ = std::make_unique<HumanDriver>(*world_, o_.seed);

  if (!o_.track.empty()) return startOnTrack();
  return loadFirstScene();
}

// The data folder, --fresh and the driver flags, checked and settled before anything opens.
bool GameSession::settleOptions() {
  // A folder named on the command line must be usable as given: falling back to the player's
  // own folder would let --fresh clear their progress.
  const bool dataDirGiven = o_.dataDirGiven || !o_.dataDir.empty();
  if (dataDirGiven && !usableDataDir(o_.dataDir)) return false;
  // The demo plays on a store of its own, from scratch, so it never touches the player's progress.
  if (o_.demo && o_.dataDir.empty() && o_.script.empty()) {
    o_.dataDir = defaultDataDir() + "/demo";
    o_.fresh = true;
  }
  if (o_.fresh && !dataDirGiven && !(o_.demo && o_.script.empty())) {
    std::cerr << "ironwake: --fresh needs --data-dir: it never clears the player's own progress\n";
    return false;
  }
  if (o_.dataDir.empty()) o_.dataDir = defaultDataDir();
  // The demo's own lines are its output; the engine's diagnostics only when something is wrong.
  if (o_.demo && o_.script.empty()) spdlog::set_level(spdlog::level::warn);
  // Only the expert is the computer driver; the human model presses keys, and an idle player
  // touches nothing.
  if (o_.driver != "expert") o_.autopilot = false;
  vehicleConfig().autopilot = o_.autopilot;
  Ocean::DebugMode = o_.debugDraw;
  if (o_.noFrameLimit) FramePacing::setTargetFrameRate(0);
  return true;
}

// One game per data folder: a second one reads the progress but never writes it back.
void GameSession::openStore() {
  std::error_code ec;
  fs::create_directories(o_.dataDir, ec);
  if (ec) log::warn("cannot create data folder {}: {}", o_.dataDir, ec.message());
  const std::string storePath = o_.dataDir + "/progress.db";
  lock_ = std::make_unique<FolderLock>(o_.dataDir);
  if (lock_->inUse()) {
    std::cerr << "ironwake: the saved progress in " << o_.dataDir
              << " is in use by another game; this run keeps its progress in memory only and saves nothing\n";
    store_ = std::make_unique<Store>(o_.fresh ? std::string() : storePath, Store::Access::CopyInMemory);
  } else {
    if (!lock_->held()) log::warn("cannot lock data folder: {}", lock_->why());
    if (o_.fresh) {
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(storePath + suffix, ec);
    }
    store_ = std::make_unique<Store>(storePath);
  }
}

// The world with every type registered and the quality level it renders at.
bool GameSession::createWorld() {
  world_ = std::make_unique<World>(o_.assetDir.empty() ? defaultAssetDir() : o_.assetDir);
  world_->setStore(store_.get());
  world_->setWriteDir(o_.dataDir);
  registerAllTypes();
  Quality::loadFromAssets(*world_);
  if (!o_.quality.empty()) {
    const int q = Quality::parse(o_.quality);
    if (q < 0) {
      std::cerr << "ironwake: --quality " << o_.quality << ": not low, medium, high or 0.." << Quality::count() - 1 << "\n";
      return false;
    }
    Quality::set(q);
  }
  return true;
}

// The window; headless runs have none but keep the renderer without GL, so camera hooks and
// effects run the same code.
bool GameSession::openWindow() {
  if (o_.headless) return true;
  WindowOptions wo;
  wo.width = o_.width;
  wo.height = o_.height;
  wo.fullscreen = o_.fullscreen;
  wo.vsync = Quality::level().vsync;
  std::string err;
  systems_->window = Window::create(wo, &err);
  if (!systems_->window) {
    std::cerr << "ironwake: " << err << " (use --headless to run without a window)\n";
    windowFailed_ = true;
    return false;
  }
  // Without a display SDL quietly falls back to an invisible window; unless that was asked for
  // (SDL_VIDEODRIVER=offscreen, for pictures and measurements) nobody could see the game.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string d = driver ? driver : "";
  if ((d == "offscreen" || d == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    std::cerr << "ironwake: no display to open a window on (use --headless to run without one)\n";
    systems_->window.reset();
    windowFailed_ = true;
    return false;
  }
  return true;
}

bool GameSession::addSystems() {
  // Make them all first (physics can refuse its settings file), then add them in one place.
  auto input = std::make_unique<InputSystem>(!o_.headless);  // headless runs take injected input only
  std::unique_ptr<PhysicsSystem> physics;
  try {
    physics = std::make_unique<PhysicsSystem>(*world_);  // reads assets/data/Physics.json
  } catch (const LoadError& e) {
    std::cerr << "ironwake: " << e.what() << "\n";
    return false;
  }
  // Mesh colliders take the mesh of their renderer.
  physics->setMeshSource([](Entity& e, PhysicsMesh& out) {
    auto* mr = e.getComponent<MeshRenderer>();
    if (!mr || !mr->mesh()) return false;
    const Mesh& m = *mr->mesh();
    out.positions = m.positions();
    out.indices.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) out.indices.insert(out.indices.end(), m.indices(s).begin(), m.indices(s).end());
    return true;
  });
  auto render = std::make_unique<RenderSystem>(*world_, systems_->window.get(), o_.width, o_.height);
  auto ui = std::make_unique<ui::UiSystem>(*world_, systems_->window.get());
  // Audio on the device when there is one, else silent (said once in the log); headless runs
  // are silent but keep every source's state. Analytics go to a file in the data folder.
  AudioSystem::Options audioOptions;
  audioOptions.output = o_.headless ? AudioOutput::Silent : AudioOutput::Auto;
  auto audio = std::make_unique<AudioSystem>(*world_, audioOptions);
  auto analytics = std::make_unique<AnalyticsService>(*world_, o_.dataDir);
  auto ads = std::make_unique<AdvertisingService>(
      *world_, o_.headless ? AdvertisingService::Mode::Record : AdvertisingService::Mode::Open);

  // The frame order. Input first, so every system and component sees this frame's events;
  // the widgets and the GUI pass draw over the cameras, before the swap.
  world_->addSystem(*input, SystemPhase::Input);
  world_->addSystem(*physics, SystemPhase::Physics);
  world_->addSystem(*render, SystemPhase::Render);
  world_->addSystem(*ui, SystemPhase::Gui);
  world_->addSystem(*audio, SystemPhase::Audio);
  world_->addSystem(*analytics, SystemPhase::Services);
  world_->addSystem(*ads, SystemPhase::Services);

  systems_->input = input.get();
  systems_->render = render.get();
  systems_->owned.push_back(std::move(input));
  systems_->owned.push_back(std::move(physics));
  systems_->owned.push_back(std::move(render));
  systems_->owned.push_back(std::move(ui));
  systems_->owned.push_back(std::move(audio));
  systems_->owned.push_back(std::move(analytics));
  systems_->owned.push_back(std::move(ads));
  return true;
}

bool GameSession::readBuildList() {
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
  return true;
}

bool GameSession::loadFirstScene() {
  const std::string first = o_.scene.empty() ? world_->buildList().front() : o_.scene;
  try {
    world_->loadSceneNow(first);
  } catch (const LoadError& e) {
    std::cerr << "ironwake: " << e.what() << "\n";
    return false;
  }
  return true;
}

bool GameSession::startOnTrack() {
  // The code's track is built in the ramp editor and finished there, as a player would, so the
  // free mode rides it through the same hand-over.
  std::vector<int> tilts;
  std::string why;
  if (!trackcode::decode(o_.track, tilts, &why)) {
    std::cerr << "ironwake: --track: " << why << "\n";
    return false;
  }
  try {
    world_->loadSceneNow("RampEditor");
  } catch (const LoadError& e) {
    std::cerr << "ironwake: " << e.what() << "\n";
    return false;
  }
  auto* codes = world_->findComponent<TrackCodes>();
  auto* editor = world_->findComponent<AdditionalWorks>();
  if (!codes || !editor) {
    std::cerr << "ironwake: --track: the RampEditor scene has no track editor\n";
    return false;
  }
  world_->step(0.0f);  // the editor starts with its base piece
  bool built = false;
  world_->runAsStep([&] {
    built = codes->Import(o_.track);
    if (built) editor->Done();
  });
  if (!built) {
    std::cerr << "ironwake: --track: that track cannot be built\n";
    return false;
  }
  return true;
}

void GameSession::onFocus(bool focused) {
  if (auto* audio = AudioSystem::of(*world_)) audio->setPaused(!focused);
  if (!focused && store_->persistent() && !store_->flush()) log::warn("saved progress could not be flushed");
  if (focused) log::info("focus back");
  else log::info("focus lost: sound paused, saved progress flushed");
}

void GameSession::frame(float dt) {
  // The previous frame is presented just before the next one starts, so between frames the
  // back buffer still holds it for screenshots.
  if (systems_->swapPending && systems_->window) systems_->window->swap();
  if (o_.loseContextAt >= 0 && frameIndex_ == o_.loseContextAt && !systems_->window)
    log::info("no GL context to lose in a headless run");
  else if (o_.loseContextAt >= 0 && frameIndex_ == o_.loseContextAt) loseContext();
  ++frameIndex_;
  world_->step(dt);
  systems_->swapPending = systems_->window != nullptr;
}

bool GameSession::loseContext() {
  if (!systems_->window) return false;
  std::string err;
  if (!systems_->window->loseContext(&err)) {
    std::cerr << "ironwake: " << err << "\n";
    return false;
  }
  return true;
}

bool GameSession::screenshot(const std::string& file, std::string* error) {
  if (!systems_->render) {
    if (error) *error = "no renderer";
    return false;
  }
  return systems_->render->screenshot(file, error);
}

// The player's boat of each level gets its computer driver (the boat asks for one itself when
// it starts; this covers a boat that appears without that path). Looked up only while no boat
// is known, at most twice a second.
void GameSession::keepAutopilot() {
  if (autopilotBoat_ && autopilotBoat_->activeInHierarchy()) return;
  if (world_->time().frameCount % 30 != 0) return;
  autopilotBoat_ = world_->findWithTag(tags::Player);
  if (Entity* boat = autopilotBoat_.get()) {
    // Tuned for the player's side: it has to win against the clock, so it lines up sooner,
    // rams from further out, circles less and keeps near its start, where the level's enemies are.
    ComputerDriver* d = ComputerDriver::enableAutopilot(*boat);
    d->turnSkill = 2.2f;
    d->ramDistance = 50;
    d->aggression = 1.0f;
    d->circleTime = 0.8f;
    d->arenaCenter = boat->position();
    d->arenaRadius = 200;
  }
}

// A script drives the run through the same input paths as a player and the same frame as run().
int GameSession::runScript(const std::function<void(float)>& oneFrame) {
  Automation::Hooks hooks;
  hooks.frame = oneFrame;
  hooks.key = [](const std::string& key, bool down) { Input::injectKey(key, down); };
  hooks.pointer = [](vec2 at, bool down) {
    Input::injectMouseMove(at);
    Input::injectMouseButton(MouseButton::Left, down, at);
  };
  hooks.touch = [this](int finger, Automation::TouchPhase phase, vec2 at) {
    // Built as the touch screen's own event, so it takes the same path as a player's finger.
    SDL_Event e{};
    e.type = phase == Automation::TouchPhase::Down ? SDL_FINGERDOWN
           : phase == Automation::TouchPhase::Up   ? SDL_FINGERUP
                                                   : SDL_FINGERMOTION;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x / float(Screen::width());
    e.tfinger.y = 1.0f - at.y / float(Screen::height());
    e.tfinger.pressure = phase == Automation::TouchPhase::Up ? 0.0f : 1.0f;
    if (systems_->input) systems_->input->handleEvent(e);
  };
  hooks.loseContext = [this] { return loseContext(); };
  hooks.screenshot = [this](const std::string& file) {
    std::string err;
    if (!screenshot(file, &err)) {
      log::warn("screenshot {}: {}", file, err);
      return false;
    }
    return true;
  };
  Automation a(*world_, *store_, hooks, std::cout);
  return a.runFile(o_.script, o_.dt);
}

std::unique_ptr<Demo> GameSession::makeDemo() {
  if (!o_.demo) return nullptr;
  Demo::Options d;
  d.firstLevel = o_.level >= 0 ? o_.level : 0;
  d.levels = o_.demoLevels;
  d.retries = o_.demoRetries;
  d.loop = o_.demoLoop;
  d.panelFrames = o_.headless ? 1 : 120;  // in a window the panel stays up for a moment
  return std::make_unique<Demo>(*world_, *store_, std::cout, d);
}

int GameSession::run() {
  std::unique_ptr<RunStats> stats = o_.statsFile.empty() ? nullptr : std::make_unique<RunStats>();
  QualityGovernor governor;
  auto oneFrame = [this, &stats, &governor](float dt) {
    if (o_.noFrameLimit) FramePacing::setTargetFrameRate(0);  // the menu sets its own on start
    if (o_.fpsLimit > 0) FramePacing::setTargetFrameRate(o_.fpsLimit);
    if (stats) stats->beginFrame(*world_);
    if (human_) human_->beforeFrame();
    const auto t0 = std::chrono::steady_clock::now();
    frame(dt);
    if (systems_->window && !governor.decided()) {
      const std::string& scene = world_->activeScene().name;
      const bool play = (scene == "GamePlay" || scene == "FreeModeScene") && world_->time().timeScale > 0 &&
                        !world_->sceneLoadPending();
      governor.frame(std::chrono::duration<float>(std::chrono::steady_clock::now() - t0).count(), play);
    }
    if (stats) stats->endFrame(*world_);
    if (o_.autopilot) keepAutopilot();
  };
  auto writeStats = [this, &stats](int code) {
    if (!stats) return code;
    std::string err;
    if (!stats->write(o_.statsFile, &err)) {
      std::cerr << "ironwake: stats: " << err << "\n";
      return code == 0 ? 1 : code;
    }
    return code;
  };
  if (!o_.script.empty()) return writeStats(runScript(oneFrame));
  std::unique_ptr<Demo> demo = makeDemo();
  // Headless runs step a fixed frame time as fast as they can, unless held to a frame rate:
  // then, like a window, they keep real time.
  const bool fixed = (o_.headless || o_.fixedDt) && o_.fpsLimit <= 0;
  const bool paceHere = o_.headless && o_.fpsLimit > 0;
  bool demoOver = false;
  auto last = std::chrono::steady_clock::now();
  const auto wallStart = last;
  auto due = last;
  const double gameStart = world_->time().gameTimeExact;
  for (int n = 0; !quit_ && !world_->quitRequested() && (o_.frames < 0 || n < o_.frames); ++n) {
    float dt = o_.dt;
    if (paceHere) {
      due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / o_.fpsLimit));
      std::this_thread::sleep_until(due);
      if (std::chrono::steady_clock::now() - due > std::chrono::seconds(1)) due = std::chrono::steady_clock::now();
    }
    if (!fixed) {
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    oneFrame(dt);
    if (demo && !demo->afterFrame()) {
      demoOver = true;
      break;
    }
  }
  int code = 0;
  if (demo) {
    demo->finish(!demoOver);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double game = world_->time().gameTimeExact - gameStart;
    char line[160];
    std::snprintf(line, sizeof line, "  %.1f game seconds in %.2f wall seconds (%.0f times real time)\n", game, wall,
                  wall > 0 ? game / wall : 0.0);
    std::cout << line;
    code = demo->exitCode();
  }
  if (!o_.screenshot.empty()) {
    std::string err;
    if (!screenshot(o_.screenshot, &err)) {
      std::cerr << "ironwake: screenshot " << o_.screenshot << ": " << err << "\n";
      return writeStats(1);
    }
    log::info("screenshot written to {}", o_.screenshot);
  }
  return writeStats(code);
}

}  // namespace iw
