#pragma once
// Measurements of one run for --stats: frame times, game time against wall time, heap
// allocations per frame in steady play, peak memory and the time from process start to the
// first menu and level frames.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Entity.h"

namespace iw {

class World;

// The counting allocator. The ironwake executable replaces the global operator new and counts
// there while `counting` is set; other programs linking the app code leave `installed` false.
namespace alloc {
extern std::atomic<bool> counting;
extern std::atomic<uint64_t> count;
extern bool installed;
}  // namespace alloc

// Seconds since the kernel started this process (covers loading the shared libraries too).
double secondsSinceProcessStart();

// Counts of values in fixed bins, so a run of any length takes the same memory: values below
// `exactBelow` get a bin each (whole numbers), larger ones bins 1% wide. Quantiles come out
// within 1% (exact below exactBelow for whole numbers).
class Histogram {
 public:
  explicit Histogram(double smallest, double exactBelow);
  void add(double v);
  uint64_t count() const { return count_; }
  double max() const { return max_; }
  double sum() const { return sum_; }
  double quantile(double q) const;  // nearest rank, like a sorted list would give

 private:
  size_t binOf(double v) const;
  double valueOf(size_t bin) const;
  double smallest_, exactBelow_;
  std::vector<uint64_t> bins_;
  uint64_t count_ = 0;
  double max_ = 0, sum_ = 0;
};

class RunStats {
 public:
  // Frames of a level scene that are not counted as steady yet after it loads.
  static constexpr int kWarmupFrames = 120;

  RunStats();
  // Around each whole frame. beginFrame decides whether this frame counts its allocations.
  void beginFrame(World& world);
  void endFrame(World& world);

  // Writes the JSON file; false with the reason on failure.
  bool write(const std::string& file, std::string* error) const;

  int64_t frames() const { return int64_t(frameMs_.count()); }
  double wallSeconds() const;
  double gameSeconds() const { return gameSeconds_; }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point runStart_{};
  Clock::time_point frameStart_{};
  Clock::time_point lastEnd_{};
  bool started_ = false;
  Histogram frameMs_{0.001, 0};
  Histogram steadyAllocs_{1, 4096};
  uint64_t framesWithAllocs_ = 0;
  double gameSeconds_ = 0;
  double gameTimeAtStart_ = 0;
  double clockSeconds_ = 0;  // the frame clock before the time scale (pauses, hit-stops) applies
  // Play after the level's warm-up, without the load: does a steady frame rate keep real speed?
  bool steadyOn_ = false;
  Clock::time_point steadyStart_{};
  double steadyGame0_ = 0, steadyClock0_ = 0;
  double steadyGame_ = 0, steadyClock_ = 0, steadyWall_ = 0;
  int64_t steadyFrames_ = 0;
  double toMenu_ = -1, toLevel_ = -1;
  std::string sceneName_;
  Ref<Entity> sceneMark_;  // first root of the active scene: a new scene is a new mark
  int framesInScene_ = 0;
  bool countingThisFrame_ = false;
  uint64_t allocsBefore_ = 0;
};

}  // namespace iw
