#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/store/FolderLock.h"
#include "platform/store/Store.h"

namespace iw {

struct SessionOptions {
  bool headless = false;
  std::string dataDir;
  bool dataDirGiven = false;  // --data-dir was on the command line, even if empty
  bool fresh = false;
  std::string script;
  float dt = 1.0f / 60.0f;
  bool fixedDt = false;  // --dt given: a window steps it too instead of the wall clock
  std::string scene;
  std::string track;  // a track share code: start the free mode on that track
  int level = -1;
  int vehicle = -1;
  int frames = -1;
  std::string screenshot;
  uint32_t seed = 12345;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool autopilot = false;
  bool demo = false;
  std::string statsFile;
  std::string assetDir;
  bool debugDraw = false;
  int loseContextAt = -1;  // >= 0: the GL context is lost before this frame (counted from 0)
  int demoLevels = 10;   // levels the demo plays, from --level (or 0) on
  int demoRetries = 3;   // restarts of a failed level before the demo moves on
  bool demoLoop = false;  // the demo plays its last level again and again
  bool noFrameLimit = false;
  // Who drives the player's boat in --demo and --autopilot runs: "expert" (the computer
  // driver), "human" (the keyboard model of a person) or "idle" (nobody: the boat is left alone).
  std::string driver = "expert";
  int fpsLimit = 0;       // > 0: at most this many frames per second, headless runs in real time too
  std::string quality;    // "low", "medium", "high" or a table index; empty: chosen by the frame rate
};

// One run of the game: the world, the store and the engine systems, in a window or headless.
class GameSession {
 public:
  explicit GameSession(SessionOptions o);
  ~GameSession();

  // Opens the store, installs the systems and loads the first scene. False on a fatal fault
  // (message already printed).
  bool start();
  // Runs until quit, the frame count, or the end of the script; returns the exit code.
  int run();
  // One frame: input, the world's step, presentation.
  void frame(float dt);
  // Writes what the last frame drew as a PNG; false (with the reason) headless or on failure.
  bool screenshot(const std::string& file, std::string* error = nullptr);
  // Drops the GL context and makes a new one, as a phone may; false headless or on failure.
  bool loseContext();

  World& world() { return *world_; }
  Store& store() { return *store_; }
  const SessionOptions& options() const { return o_; }
  bool quitRequested() const { return quit_; }
  // start() failed because no window could be opened (no usable display).
  bool windowFailed() const { return windowFailed_; }
  void requestQuit() { quit_ = true; }

 private:
  struct Systems;
  SessionOptions o_;
  std::unique_ptr<FolderLock> lock_;  // held for the whole run; released after the store closes
  std::unique_ptr<Store> store_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Systems> systems_;
  bool quit_ = false;
  bool windowFailed_ = false;
  Ref<Entity> autopilotBoat_;
  int focusListener_ = -1;
  int frameIndex_ = 0;  // frames started, for --debug-lose-context-at
  std::unique_ptr<class HumanDriver> human_;
  void keepAutopilot();
  bool startOnTrack();
  // Focus lost or app in the background: sound stops and saved progress is folded into its
  // file; focus back: sound goes on (a level stays paused until the player resumes it).
  void onFocus(bool focused);
};

}  // namespace iw
