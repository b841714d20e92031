#include "game/ocean/OceanTextures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace iw::ocean {

namespace {

constexpr float kTwoPi = 6.2831855f;

struct Wave {
  int kx, ky;
  float amp, phase;
};

// A spectrum of whole-period waves whose amplitude falls with frequency, like wind chop.
std::vector<Wave> waveSpectrum(uint32_t seed, int count, int minK, int maxK, float falloff) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> kd(-maxK, maxK);
  std::uniform_real_distribution<float> ph(0.0f, kTwoPi);
  std::vector<Wave> waves;
  while (int(waves.size()) < count) {
    const int kx = kd(rng), ky = kd(rng);
    const float k = std::sqrt(float(kx * kx + ky * ky));
    if (k < float(minK) || k > float(maxK)) continue;
    waves.push_back({kx, ky, 1.0f / std::pow(k, falloff), ph(rng)});
  }
  return waves;
}

// Height field and its gradient (per texel) of a wave sum, evaluated with per-row and
// per-column phase tables so no trigonometry runs per pixel.
void sumWaves(int n, const std::vector<Wave>& waves, std::vector<float>& h, std::vector<float>& gx, std::vector<float>& gy) {
  h.assign(size_t(n) * size_t(n), 0.0f);
  gx.assign(h.size(), 0.0f);
  gy.assign(h.size(), 0.0f);
  std::vector<std::complex<float>> ex(static_cast<size_t>(n)), ey(static_cast<size_t>(n));
  for (const Wave& w : waves) {
    for (int i = 0; i < n; ++i) {
      ex[size_t(i)] = std::polar(1.0f, kTwoPi * float(w.kx) * float(i) / float(n) + w.phase);
      ey[size_t(i)] = std::polar(1.0f, kTwoPi * float(w.ky) * float(i) / float(n));
    }
    const float sx = w.amp * kTwoPi * float(w.kx) / float(n), sy = w.amp * kTwoPi * float(w.ky) / float(n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const std::complex<float> e = ex[size_t(x)] * ey[size_t(y)];
        const size_t k = size_t(y) * size_t(n) + size_t(x);
        h[k] += w.amp * e.imag();
        gx[k] += sx * e.real();
        gy[k] += sy * e.real();
      }
    }
  }
}

// Distances to the nearest and second-nearest feature point of a wrapped cell grid.
void cellular(float u, float v, int cells, const std::vector<float>& pts, float& f1, float& f2) {
  const float cu = u * float(cells), cv = v * float(cells);
  const int ix = int(std::floor(cu)), iy = int(std::floor(cv));
  f1 = f2 = 1e9f;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = ix + dx, cy = iy + dy;
      const int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
      const size_t k = size_t(wy * cells + wx) * 2;
      const float px = float(cx) + pts[k], py = float(cy) + pts[k + 1];
      const float d = std::sqrt((px - cu) * (px - cu) + (py - cv) * (py - cv));
      if (d < f1) {
        f2 = f1;
        f1 = d;
      } else if (d < f2) {
        f2 = d;
      }
    }
  }
}

std::vector<float> cellPoints(uint32_t seed, int cells) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float> pts(size_t(cells) * size_t(cells) * 2);
  for (auto& p : pts) p = u(rng);
  return pts;
}

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

PixelImage grey(int n, const std::vector<float>& v) {
  PixelImage img{n, n, std::vector<uint8_t>(size_t(n) * size_t(n) * 4)};
  for (size_t k = 0; k < v.size(); ++k) {
    const uint8_t b = toByte(v[k]);
    img.rgba[k * 4 + 0] = img.rgba[k * 4 + 1] = img.rgba[k * 4 + 2] = b;
    img.rgba[k * 4 + 3] = 255;
  }
  return img;
}

}  // namespace

PixelImage makeWaveNormalMap(int n, uint32_t seed, float steepness) {
  std::vector<float> h, gx, gy;
  sumWaves(n, waveSpectrum(seed, 56, 2, 22, 1.6f), h, gx, gy);
  float maxSlope = 1e-6f;
  for (size_t k = 0; k < gx.size(); ++k) maxSlope = std::max(maxSlope, std::sqrt(gx[k] * gx[k] + gy[k] * gy[k]));
  const float s = steepness / maxSlope;
  PixelImage img{n, n, std::vector<uint8_t>(size_t(n) * size_t(n) * 4)};
  for (size_t k = 0; k < h.size(); ++k) {
    float nx = -gx[k] * s, ny = -gy[k] * s, nz = 1.0f;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
    img.rgba[k * 4 + 0] = toByte(nx * 0.5f + 0.5f);
    img.rgba[k * 4 + 1] = toByte(ny * 0.5f + 0.5f);
    img.rgba[k * 4 + 2] = toByte(nz * 0.5f + 0.5f);
    img.rgba[k * 4 + 3] = 255;
  }
  return img;
}

PixelImage makeFoamMap(int n, uint32_t seed) {
  // Bubble walls of two cell sizes, broken up by a low-frequency wave field so the foam comes in
  // patches and streaks rather than an even net.
  const int c1 = 8, c2 = 19;
  const auto p1 = cellPoints(seed, c1), p2 = cellPoints(seed + 1, c2);
  std::vector<float> h, gx, gy;
  sumWaves(n, waveSpectrum(seed + 2, 24, 1, 6, 1.0f), h, gx, gy);
  float hmin = 1e9f, hmax = -1e9f;
  for (float v : h) hmin = std::min(hmin, v), hmax = std::max(hmax, v);
  std::vector<float> out(h.size());
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
      float a1, b1, a2, b2;
      cellular(u, v, c1, p1, a1, b1);
      cellular(u, v, c2, p2, a2, b2);
      const float wall1 = 1.0f - std::clamp((b1 - a1) / 0.18f, 0.0f, 1.0f);
      const float wall2 = 1.0f - std::clamp((b2 - a2) / 0.25f, 0.0f, 1.0f);
      const size_t k = size_t(y) * size_t(n) + size_t(x);
      const float patch = std::clamp(((h[k] - hmin) / (hmax - hmin) - 0.35f) / 0.4f, 0.0f, 1.0f);
      const float foam = std::max(wall1 * wall1, 0.8f * wall2) * (0.35f + 0.65f * patch);
      out[k] = std::pow(foam, 1.3f);
    }
  }
  return grey(n, out);
}

PixelImage makeCausticsPattern(int n, uint32_t seed) {
  // Light through a wavy surface, bent by the surface slope onto a floor below: each photon
  // lands displaced by its slope, and the landing density makes the bright lines. Both the
  // surface and the landing wrap around, so the pattern tiles.
  const int m = n * 2;
  std::vector<float> h, gx, gy;
  sumWaves(m, waveSpectrum(seed, 20, 1, 5, 1.2f), h, gx, gy);
  float maxSlope = 1e-6f;
  for (size_t k = 0; k < gx.size(); ++k) maxSlope = std::max(maxSlope, std::sqrt(gx[k] * gx[k] + gy[k] * gy[k]));
  const float depth = 0.11f * float(m) / maxSlope;
  std::vector<float> acc(size_t(n) * size_t(n), 0.0f);
  for (int y = 0; y < m; ++y) {
    for (int x = 0; x < m; ++x) {
      const size_t k = size_t(y) * size_t(m) + size_t(x);
      float lx = (float(x) + 0.5f + gx[k] * depth) * float(n) / float(m);
      float ly = (float(y) + 0.5f + gy[k] * depth) * float(n) / float(m);
      lx -= std::floor(lx / float(n)) * float(n);
      ly -= std::floor(ly / float(n)) * float(n);
      // Bilinear splat keeps the lines smooth.
      const int x0 = int(lx - 0.5f + float(n)) % n, y0 = int(ly - 0.5f + float(n)) % n;
      const float fx = lx - 0.5f - std::floor(lx - 0.5f), fy = ly - 0.5f - std::floor(ly - 0.5f);
      const int x1 = (x0 + 1) % n, y1 = (y0 + 1) % n;
      acc[size_t(y0 * n + x0)] += (1 - fx) * (1 - fy);
      acc[size_t(y0 * n + x1)] += fx * (1 - fy);
      acc[size_t(y1 * n + x0)] += (1 - fx) * fy;
      acc[size_t(y1 * n + x1)] += fx * fy;
    }
  }
  // A light blur, then the mean photon count maps to a dim base and the folds to white.
  std::vector<float> blur(acc.size());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float s = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const float w = (dx == 0 ? 2.0f : 1.0f) * (dy == 0 ? 2.0f : 1.0f);
          s += w * acc[size_t(((y + dy + n) % n) * n + (x + dx + n) % n)];
        }
      blur[size_t(y * n + x)] = s / 16.0f;
    }
  const float mean = float(m) * float(m) / (float(n) * float(n));
  for (float& v : blur) v = std::pow(std::clamp((v / mean - 0.55f) / 2.2f, 0.0f, 1.0f), 0.8f);
  return grey(n, blur);
}

}  // namespace iw::ocean
