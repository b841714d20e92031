#pragma once
#include <cstdint>
#include <random>

namespace iw {

// The game's random numbers. Seedable so tests and demos repeat exactly.
class Random {
 public:
  static void seed(uint32_t s) { engine().seed(s); }
  // [minInclusive, maxExclusive); returns min when the range is empty.
  static int32_t range(int32_t minInclusive, int32_t maxExclusive);
  // [min, max] inclusive.
  static float range(float min, float max);
  static float value() { return range(0.0f, 1.0f); }

 private:
  static std::mt19937& engine();
};

}  // namespace iw
