#include "app/RunStats.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace iw {

namespace alloc {
// One flag and one counter for the whole process, so allocations by other threads during a
// measured frame count too.
std::atomic<bool> counting{false};
std::atomic<uint64_t> count{0};
// While this is false no frame is counted, and the report has steadyFrames 0 and no per-frame
// figures.
bool installed = false;
}  // namespace alloc

namespace {

// Taken at static initialisation, in case /proc cannot tell when the process started.
const auto kFirstStaticInit = std::chrono::steady_clock::now();

bool isLevelScene(const std::string& n) { return n == "GamePlay" || n == "FreeModeScene"; }

Entity* firstRoot(World& w) {
  auto& roots = w.activeScene().roots;
  return roots.empty() ? nullptr : roots.front().get();
}

// To `decimals` places; dividing by the power of ten gives the double nearest the decimal.
double rounded(double v, int decimals) {
  const double k = std::pow(10.0, decimals);
  return std::round(v * k) / k;
}

}  // namespace

namespace {
constexpr double kBinGrowth = 1.01;
constexpr size_t kLogBins = 2400;  // 1% steps over more than ten decades
}  // namespace

Histogram::Histogram(double smallest, double exactBelow)
    : smallest_(smallest), exactBelow_(exactBelow), bins_(size_t(exactBelow) + kLogBins + 1, 0) {}

size_t Histogram::binOf(double v) const {
  if (v < exactBelow_) return v <= 0 ? 0 : size_t(v);
  const double base = std::max(exactBelow_, smallest_);
  const double steps = std::log(std::max(v, base) / base) / std::log(kBinGrowth);
  return size_t(exactBelow_) + std::min(kLogBins, size_t(steps));
}

double Histogram::valueOf(size_t bin) const {
  if (double(bin) < exactBelow_) return double(bin);
  // The middle of the bin, in ratio.
  return std::max(exactBelow_, smallest_) * std::pow(kBinGrowth, double(bin - size_t(exactBelow_)) + 0.5);
}

void Histogram::add(double v) {
  ++bins_[binOf(v)];
  ++count_;
  sum_ += v;
  max_ = std::max(max_, v);
}

double Histogram::quantile(double q) const {
  if (count_ == 0) return 0;
  const uint64_t rank = std::max<uint64_t>(1, uint64_t(std::ceil(q * double(count_))));
  uint64_t seen = 0;
  for (size_t b = 0; b < bins_.size(); ++b) {
    seen += bins_[b];
    if (seen >= rank) return std::min(valueOf(b), max_);
  }
  return max_;
}

double secondsSinceProcessStart() {
  // Field 22 of /proc/self/stat is the start time in clock ticks after boot; the name in field 2
  // may hold spaces, so the fields are counted from its closing parenthesis.
  std::ifstream f("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  timespec now{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    // Skipping the parenthesis and the space makes field 3 the first word read; the loop drops
    // fields 3 to 21, leaving field 22 for ticks.
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (rest >> ticks) {
      // At 100 ticks a second, 250000 ticks put the start 2500 s after boot. CLOCK_BOOTTIME also
      // runs from boot, so the two can be subtracted.
      const double started = double(ticks) / double(sysconf(_SC_CLK_TCK));
      const double up = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
      if (up >= started) return up - started;
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kFirstStaticInit).count();
}

RunStats::RunStats() {
}

void RunStats::beginFrame(World& world) {
  const auto now = Clock::now();
  if (!started_) {
    started_ = true;
    runStart_ = now;
    gameTimeAtStart_ = world.time().gameTimeExact;
  }
  Entity* mark = firstRoot(world);
  if (sceneMark_.get() != mark || !mark) {
    sceneMark_ = mark;
    framesInScene_ = 0;
    steadyOn_ = false;
  }
  sceneName_ = world.activeScene().name;
  if (!steadyOn_ && isLevelScene(sceneName_) && framesInScene_ >= kWarmupFrames && !world.sceneLoadPending()) {
    // From the end of the frame before: the frame clock's next step covers that gap.
    steadyOn_ = true;
    steadyStart_ = lastEnd_;
    steadyGame0_ = world.time().gameTimeExact;
    steadyClock0_ = clockSeconds_;
    steadyFrames_ = 0;
  }
  countingThisFrame_ = alloc::installed && isLevelScene(sceneName_) && framesInScene_ >= kWarmupFrames &&
                       world.time().timeScale > 0 && !world.sceneLoadPending();
  frameStart_ = Clock::now();
  if (countingThisFrame_) {
    allocsBefore_ = alloc::count.load(std::memory_order_relaxed);
    alloc::counting.store(true, std::memory_order_relaxed);
  }
}

void RunStats::endFrame(World& world) {
  alloc::counting.store(false, std::memory_order_relaxed);
  const uint64_t allocs = alloc::count.load(std::memory_order_relaxed) - allocsBefore_;
  const auto now = Clock::now();
  lastEnd_ = now;
  frameMs_.add(std::chrono::duration<double, std::milli>(now - frameStart_).count());
  gameSeconds_ = world.time().gameTimeExact - gameTimeAtStart_;
  clockSeconds_ += double(world.time().unscaledDeltaTime);
  ++framesInScene_;
  if (steadyOn_) {
    steadyGame_ = world.time().gameTimeExact - steadyGame0_;
    steadyClock_ = clockSeconds_ - steadyClock0_;
    steadyWall_ = std::chrono::duration<double>(now - steadyStart_).count();
    ++steadyFrames_;
  }
  // A frame that loaded another scene is not steady play, nor one that stopped the level's clock
  // (won, lost or paused: the result screen and its reports are built then).
  const bool sameScene = sceneMark_.get() == firstRoot(world) && sceneMark_;
  if (countingThisFrame_ && sameScene && world.time().timeScale > 0) {
    steadyAllocs_.add(double(allocs));
    framesWithAllocs_ += allocs > 0;
  }
  countingThisFrame_ = false;
  const std::string& name = world.activeScene().name;
  if (toMenu_ < 0 && name == "MainMenu" && !world.sceneLoadPending()) toMenu_ = secondsSinceProcessStart();
  if (toLevel_ < 0 && isLevelScene(name) && !world.sceneLoadPending()) toLevel_ = secondsSinceProcessStart();
}

// Spans the first beginFrame to the last endFrame, including the gaps between frames that frameMs_
// leaves out.
double RunStats::wallSeconds() const {
  return started_ ? std::chrono::duration<double>(lastEnd_ - runStart_).count() : 0.0;
}

bool RunStats::write(const std::string& file, std::string* error) const {
  const double wall = wallSeconds();
  Json j;
  j["frames"] = frames();
  j["wallSeconds"] = rounded(wall, 4);
  j["gameSeconds"] = rounded(gameSeconds_, 4);
  j["gameSecondsPerWallSecond"] = wall > 0 ? rounded(gameSeconds_ / wall, 2) : 0.0;
  // The engine's frame clock over the run, before the time scale: against the wall clock it
  // shows whether frames play at real speed, whatever pauses the game made.
  j["frameClockSeconds"] = rounded(clockSeconds_, 4);
  j["steadyPlay"] = {{"frames", steadyFrames_},
                     {"wallSeconds", rounded(steadyWall_, 4)},
                     {"frameClockSeconds", rounded(steadyClock_, 4)},
                     {"gameSeconds", rounded(steadyGame_, 4)},
                     {"frameClockPerWallSecond", steadyWall_ > 0 ? rounded(steadyClock_ / steadyWall_, 4) : 0.0}};
  j["frameTimeMs"] = {{"median", rounded(frameMs_.quantile(0.5), 3)},
                      {"p95", rounded(frameMs_.quantile(0.95), 3)},
                      {"p99", rounded(frameMs_.quantile(0.99), 3)},
                      {"max", rounded(frameMs_.max(), 3)}};
  Json a;
  a["counted"] = alloc::installed;
  a["steadyFrames"] = steadyAllocs_.count();
  if (steadyAllocs_.count() > 0) {
    a["perFrameMean"] = rounded(steadyAllocs_.sum() / double(steadyAllocs_.count()), 2);
    a["perFrameMedian"] = steadyAllocs_.quantile(0.5);
    a["perFrameMax"] = uint64_t(steadyAllocs_.max());
    a["framesWithAllocations"] = framesWithAllocs_;
  }
  j["heapAllocations"] = a;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  j["peakResidentMB"] = rounded(double(ru.ru_maxrss) / 1024.0, 1);  // ru_maxrss is in KiB on Linux
  j["startToFirstMenuFrameSeconds"] = toMenu_ < 0 ? Json() : Json(rounded(toMenu_, 4));
  j["startToFirstLevelFrameSeconds"] = toLevel_ < 0 ? Json() : Json(rounded(toLevel_, 4));
  std::ofstream out(file);
  out << j.dump(2) << "\n";
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace iw
