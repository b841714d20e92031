#pragma once
// The ocean's surface and caustics patterns, generated at start-up so no image files are needed.
// Every pattern tiles seamlessly: all waves have whole periods across the texture, and the
// cellular patterns wrap their cells around the edges.
#include <cstdint>
#include <vector>

namespace iw::ocean {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // row 0 first, 4 bytes a pixel
};

// Tangent-space normals (x, y in the texture plane, z out of it) packed as n * 0.5 + 0.5.
PixelImage makeWaveNormalMap(int size, uint32_t seed, float steepness);
// Foam bubbles and streaks in every channel (white where there is foam).
PixelImage makeFoamMap(int size, uint32_t seed);
// Bright refraction lines of light through a wavy surface, in every channel.
PixelImage makeCausticsPattern(int size, uint32_t seed);

}  // namespace iw::ocean
