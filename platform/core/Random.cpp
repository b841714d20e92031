/*
 * All draws share one Mersenne Twister with a fixed initial seed, so unseeded runs repeat; an
 * empty range uses no draw.
 */
#include "platform/core/Random.h"

namespace iw {

std::mt19937& Random::engine() {
  static std::mt19937 e(12345u);
  return e;
}

int32_t Random::range(int32_t lo, int32_t hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int32_t>(lo, hi - 1)(engine());
}

float Random::range(float lo, float hi) {
  if (hi <= lo) return lo;
  return lo + (hi - lo) * std::uniform_real_distribution<float>(0.0f, 1.0f)(engine());
}

}  // namespace iw
