// Frame time as the number of boats grows: level 0 with 1, 10, 40 and 100 computer-driven boats
// added on a grid around the start, headless and rendered at 1280x720 (offscreen). us_per_frame
// is the mean frame; the cost per added boat, (t(N) - t(1)) / (N - 1), should stay flat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"

namespace {

using namespace iw;

void runScale(benchmark::State& state, bool headless) {
  const int n = int(state.range(0));
  SessionOptions o;
  o.headless = headless;
  o.dataDir = (std::filesystem::temp_directory_path() / ("iw-scale-" + std::to_string(getpid()))).string();
  o.fresh = true;
  o.scene = "GamePlay";
  o.level = 0;
  o.noFrameLimit = true;
  GameSession s(o);
  if (!s.start()) {
    state.SkipWithError(headless ? "the level scene does not start" : "no offscreen window (SDL_VIDEODRIVER=offscreen)");
    return;
  }
  FramePacing::setTargetFrameRate(0);
  const float dt = 1.0f / 60.0f;
  World& w = s.world();
  for (int i = 0; i < 5; ++i) s.frame(dt);
  auto boat = w.loadTemplate("EnemyBoat_0");
  Entity* player = w.findWithTag("Player");
  const vec3 centre = player ? player->position() : vec3(0);
  // 30 m apart, away from the player's start so nobody is rammed while measured.
  for (int i = 0; i < n; ++i)
    w.instantiate(*boat, centre + vec3(float(i % 10) * 30.0f - 135.0f, 0, 80.0f + float(i / 10) * 30.0f), quat(1, 0, 0, 0));
  for (int i = 0; i < 60; ++i) s.frame(dt);  // settle on the water, start the drivers
  double wall = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s.frame(dt);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  state.counters["boats"] = n;
  state.counters["us_per_frame"] = frames ? wall * 1e6 / frames : 0.0;
  std::error_code ec;
  std::filesystem::remove_all(o.dataDir, ec);
}

void BM_ScaleHeadless(benchmark::State& state) { runScale(state, true); }
void BM_ScaleRendered(benchmark::State& state) { runScale(state, false); }
BENCHMARK(BM_ScaleHeadless)->Arg(1)->Arg(10)->Arg(40)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleRendered)->Arg(1)->Arg(10)->Arg(40)->Arg(100)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
