// A whole level simulated headless on autopilot: level 9 (four enemies, every system of the
// level running) for 60 game seconds at 60 frames per second. The figure that matters is
// game_s_per_wall_s: how many times real time the level runs on one core. A level that ends
// inside the window is restarted outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "game/level/GameManager.h"

namespace {

using namespace iw;

SessionOptions levelOptions(int level) {
  SessionOptions o;
  o.headless = true;
  o.dataDir = (std::filesystem::temp_directory_path() / ("iw-bench-" + std::to_string(getpid()))).string();
  o.fresh = true;
  o.scene = "GamePlay";
  o.level = level;
  o.autopilot = true;
  return o;
}

bool levelOver() {
  GameManager* gm = GameManager::instance;
  return !gm || gm->success || gm->fail || (gm->FailPannel && gm->FailPannel->activeInHierarchy());
}

void restart(GameSession& s, float dt) {
  GameManager* before = GameManager::instance;
  if (before) s.world().runAsStep([before] { before->RestrtGame(); });
  for (int i = 0; i < 20 && GameManager::instance == before; ++i) s.frame(dt);
}

void BM_HeadlessLevel(benchmark::State& state) {
  GameSession s(levelOptions(int(state.range(0))));
  if (!s.start()) {
    state.SkipWithError("the level scene does not start");
    return;
  }
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 10; ++i) s.frame(dt);
  double game = 0, wall = 0;
  int restarts = 0;
  for (auto _ : state) {
    const double before = s.world().time().gameTimeExact;
    const auto t0 = std::chrono::steady_clock::now();
    s.frame(dt);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game += s.world().time().gameTimeExact - before;
    if (levelOver()) {
      state.PauseTiming();
      restart(s, dt);
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.counters["game_s"] = game;
  state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0.0;
  state.counters["restarts"] = restarts;
  std::error_code ec;
  std::filesystem::remove_all(s.options().dataDir, ec);
}
BENCHMARK(BM_HeadlessLevel)->Arg(9)->Arg(0)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// Loading the level scene (parse cached after the first load, then clone and start).
void BM_LoadLevelScene(benchmark::State& state) {
  GameSession s(levelOptions(9));
  if (!s.start()) {
    state.SkipWithError("the level scene does not start");
    return;
  }
  for (auto _ : state) {
    s.world().loadSceneNow("GamePlay");
    s.frame(1.0f / 60.0f);  // the first frame runs every start hook
  }
  std::error_code ec;
  std::filesystem::remove_all(s.options().dataDir, ec);
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
