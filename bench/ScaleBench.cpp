// Frame time as the number of boats grows: level 0 with 1, 10, 40 and 100 computer-driven boats
// added on a grid around the start, headless and rendered at 1280x720 (offscreen). us_per_frame
// is the mean frame, us_median_frame the median one; the cost per added boat,
// (t(N) - t(1)) / (N - 1), should stay flat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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
  o.quality = "medium";  // fixed, so the machine's speed does not pick the level being measured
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
  std::vector<double> times;
  times.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s.frame(dt);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    wall += t;
    times.push_back(t);
  }
  state.counters["boats"] = n;
  state.counters["us_per_frame"] = times.empty() ? 0.0 : wall * 1e6 / double(times.size());
  // The median frame: a shared machine's hitches move the mean of a short rendered run by more
  // than the boats themselves cost.
  double median = 0;
  if (!times.empty()) {
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    median = times[times.size() / 2];
  }
  state.counters["us_median_frame"] = median * 1e6;
  std::error_code ec;
  std::filesystem::remove_all(o.dataDir, ec);
}

void BM_ScaleHeadless(benchmark::State& state) { runScale(state, true); }
void BM_ScaleRendered(benchmark::State& state) { runScale(state, false); }
BENCHMARK(BM_ScaleHeadless)->Arg(1)->Arg(10)->Arg(40)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleRendered)->Arg(1)->Arg(10)->Arg(40)->Arg(100)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
