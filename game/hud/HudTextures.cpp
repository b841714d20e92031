/*
 * Draws the HUD's small images in code. Each maker sets up a Canvas, paints it back to front and
 * returns finish(), which converts the float pixels to 8-bit RGBA. Most shapes are signed distance
 * functions given to fill, usually twice: first grown in the dark outline colour, then at true
 * size in their own. The banner and the flare compute each pixel directly and call blend.
 * Coordinates are pixels with y running down.
 */
#include "game/hud/HudTextures.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <numbers>

namespace iw::hud {

namespace {

// Colour with straight alpha; blend does the multiplying.
struct Rgba {
  float r, g, b, a;
};

struct Canvas {
  HudImage img;
  std::vector<float> px;  // premultiplied float RGBA, top row first
  Canvas(int w, int h) : px(size_t(w) * size_t(h) * 4, 0.0f) {
    img.width = w;
    img.height = h;
  }
  // Paints `c` over the pixel with coverage k (0..1).
  void blend(int x, int y, Rgba c, float k) {
    // Pixels outside the image are ignored, so shapes may run past its border.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || k <= 0) return;
    float* p = &px[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    const float a = c.a * std::min(k, 1.0f);
    // Source-over blending on premultiplied values: the new colour is weighted by a, and what lies
    // beneath keeps 1 - a. Later calls therefore cover earlier ones.
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }
  // Anti-aliased shape from a signed distance (pixels, negative inside).
  template <class Sdf>
  void fill(Sdf sdf, Rgba c, float grow = 0) {
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        // Samples at the pixel's centre. Subtracting grow moves the outline outward by that many
        // pixels.
        const float d = sdf(float(x) + 0.5f, float(y) + 0.5f) - grow;
        // Coverage falls from 1 to 0 across one pixel around the edge: 0.5 exactly on it, full
        // from half a pixel inside, none from half a pixel outside.
        blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
      }
  }
  HudImage finish() {
    img.rgba.resize(px.size());
    for (size_t i = 0; i < px.size(); i += 4) {
      const float a = px[i + 3];
      for (int k = 0; k < 3; ++k) {
        // Divides the alpha back out, since the result holds straight colour. Full red at half
        // coverage is stored as 0.5 with alpha 0.5 and leaves as 255 with alpha 128. Empty pixels
        // skip the division and become 0.
        const float v = a > 0 ? px[i + size_t(k)] / a : 0;
        img.rgba[i + size_t(k)] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      }
      img.rgba[i + 3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    return img;
  }
};

float segment(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
  // t is the nearest point's position along the segment. Clamping it to the ends gives strokes
  // round caps once a radius is subtracted. The two ends must differ, or this divides by zero.
  const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return std::hypot(wx - vx * t, wy - vy * t);
}

const Rgba kOutline{0.05f, 0.03f, 0.02f, 0.85f};

}  // namespace

HudImage makeLockOnMarker(int w, int h, HudRgb chevronColour, HudRgb barColour) {
  Canvas c(w, h);
  const float fw = float(w), fh = float(h);
  const float tipX = fw / 2, tipY = fh - 1.5f;
  const float lx = 4, rx = fw - 4, topY = 4;
  // A chevron: two strokes from the upper corners down to the tip.
  auto chevron = [&](float x, float y) {
    return std::min(segment(x, y, lx, topY, tipX, tipY), segment(x, y, rx, topY, tipX, tipY));
  };
  // Subtracting 3 from the distance to the centre line makes a stroke 6 pixels wide, and the
  // outline pass makes it 9. The coloured pass then covers the middle and leaves a rim of 1.5.
  c.fill([&](float x, float y) { return chevron(x, y) - 3.0f; }, kOutline, 1.5f);
  c.fill([&](float x, float y) { return chevron(x, y) - 3.0f; }, {chevronColour.r, chevronColour.g, chevronColour.b, 1});
  // An inner bar for weight.
  auto bar = [&](float x, float y) { return segment(x, y, fw * 0.32f, fh * 0.3f, fw * 0.68f, fh * 0.3f) - 2.0f; };
  c.fill(bar, kOutline, 1.5f);
  c.fill(bar, {barColour.r, barColour.g, barColour.b, 1});
  return c.finish();
}

HudImage makeLockedMarker(int s) {
  Canvas c(s, s);
  const float f = float(s), m = 4, len = f * 0.3f;
  auto brackets = [&](float x, float y) {
    float d = 1e9f;
    const float xs[2] = {m, f - m}, ys[2] = {m, f - m};
    for (float cx : xs)
      for (float cy : ys) {
        // Each corner's two arms run toward the middle of the image. At size 64, len is 19.2, so
        // the arms from (4, 4) end at 23.2 and those from (60, 60) at 40.8, leaving the sides open
        // between.
        const float dx = cx < f / 2 ? len : -len, dy = cy < f / 2 ? len : -len;
        d = std::min(d, segment(x, y, cx, cy, cx + dx, cy));
        d = std::min(d, segment(x, y, cx, cy, cx, cy + dy));
      }
    return d - 2.5f;
  };
  c.fill(brackets, kOutline, 1.5f);
  c.fill(brackets, {1.0f, 0.2f, 0.15f, 1});
  return c.finish();
}

HudImage makeCrosshair(int s) {
  Canvas c(s, s);
  const float f = float(s), cx = f / 2, cy = f / 2, r = f * 0.3f;
  // The distance to the circle line, less 1.6, gives a band 3.2 pixels wide centred on radius r.
  auto ring = [&](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - 1.6f; };
  auto ticks = [&](float x, float y) {
    // The ticks start 5 pixels inside the ring and stop 2 pixels short of the image's edge, so
    // they cross the ring. At size 64 they run from 14.2 to 30 pixels from the centre.
    const float a = r - 5, b = f / 2 - 2;
    float d = segment(x, y, cx, cy - a, cx, cy - b);
    d = std::min(d, segment(x, y, cx, cy + a, cx, cy + b));
    d = std::min(d, segment(x, y, cx - a, cy, cx - b, cy));
    d = std::min(d, segment(x, y, cx + a, cy, cx + b, cy));
    return d - 1.6f;
  };
  auto dot = [&](float x, float y) { return std::hypot(x - cx, y - cy) - 2.2f; };
  // All outlines go down before any fill; otherwise the ticks' outline would cut dark lines
  // through the ring where they cross.
  c.fill(ring, kOutline, 1.4f);
  c.fill(ticks, kOutline, 1.4f);
  c.fill(dot, kOutline, 1.4f);
  const Rgba white{0.95f, 1.0f, 0.95f, 1};
  c.fill(ring, white);
  c.fill(ticks, white);
  c.fill(dot, {1.0f, 0.35f, 0.2f, 1});
  return c.finish();
}

HudImage makeCrowdSheet(int cell) {
  const int w = cell * 2, h = cell * 4;
  Canvas c(w, h);
  // Body measurements are written for a 128-pixel cell and scaled by s, while the outline width
  // stays in plain pixels.
  const float s = float(cell) / 128.0f;
  const Rgba shirts[5] = {{0.85f, 0.2f, 0.18f, 1}, {0.2f, 0.45f, 0.85f, 1}, {0.95f, 0.75f, 0.2f, 1},
                          {0.25f, 0.7f, 0.35f, 1}, {0.9f, 0.9f, 0.92f, 1}};
  const Rgba skins[3] = {{0.96f, 0.8f, 0.66f, 1}, {0.72f, 0.5f, 0.36f, 1}, {0.45f, 0.3f, 0.2f, 1}};
  const Rgba trousers{0.16f, 0.18f, 0.26f, 1};
  for (int frame = 0; frame < 8; ++frame) {
    // Texture v runs up, PNG rows run down: frame row 0 is the bottom quarter of the picture.
    const float ox = float(frame % 2) * float(cell);
    const float oy = float(3 - frame / 2) * float(cell);
    // Eight frames divide one full turn, so the frame after the last would equal the first and the
    // animation loops. The arms use twice this phase and close as well.
    const float phase = float(frame) / 8.0f * 2.0f * std::numbers::pi_v<float>;
    for (int p = 0; p < 3; ++p) {
      const float cx = ox + (24.0f + 40.0f * float(p)) * s;
      // Negative sine values are cut to 0, so a figure stands on the ground for half the cycle and
      // rises at most 7 units in the other half. The offset of 2.1 per figure keeps the three from
      // jumping together.
      const float jump = std::max(0.0f, std::sin(phase + float(p) * 2.1f)) * 7.0f * s;
      const float feet = oy + 124.0f * s - jump;
      // The body is stacked upward from the feet, so the jump carries every part with it.
      const float hip = feet - 34 * s, shoulder = hip - 30 * s, head = shoulder - 13 * s;
      // Picks entries 1, 3 and 0 for the three figures, so their shirts differ.
      const Rgba shirt = shirts[(p * 2 + 1) % 5];
      const Rgba skin = skins[p % 3];
      const float wave = std::sin(phase * 2 + float(p) * 1.3f);
      // Arms: up and waving, or cheering with both hands.
      const float ax = 15 * s, handY = shoulder - (18 + 10 * wave) * s;
      auto arms = [&](float x, float y) {
        return std::min(segment(x, y, cx - 7 * s, shoulder + 3 * s, cx - ax - wave * 4 * s, handY),
                        segment(x, y, cx + 7 * s, shoulder + 3 * s, cx + ax + wave * 4 * s, handY + 6 * s)) -
               3.2f * s;
      };
      auto legs = [&](float x, float y) {
        return std::min(segment(x, y, cx - 4 * s, hip, cx - 6 * s, feet - 2 * s),
                        segment(x, y, cx + 4 * s, hip, cx + 6 * s, feet - 2 * s)) -
               4.0f * s;
      };
      auto body = [&](float x, float y) { return segment(x, y, cx, shoulder + 4 * s, cx, hip) - 9.0f * s; };
      auto headF = [&](float x, float y) { return std::hypot(x - cx, y - head) - 8.5f * s; };
      auto hair = [&](float x, float y) { return std::hypot(x - cx, y - head + 4 * s) - 7.0f * s; };
      const Rgba hairC{0.12f + 0.1f * float(p), 0.08f, 0.05f, 1};
      // fill covers the whole sheet and does not clip to a cell; the proportions keep a figure
      // inside. In a 128-pixel cell an arm reaches at most 15 + 4 + 3.2 + 1.2 = 23.4 pixels from
      // the figure's centre, and the outer figures stand 24 from the cell's side.
      c.fill(legs, kOutline, 1.2f);
      c.fill(body, kOutline, 1.2f);
      c.fill(arms, kOutline, 1.2f);
      c.fill(headF, kOutline, 1.2f);
      c.fill(legs, trousers);
      c.fill(body, shirt);
      c.fill(arms, skin);
      c.fill(headF, skin);
      // The larger of two distances is the overlap of two shapes: here the hair disc and
      // everything higher than 1 unit above the head's centre, which leaves the face free.
      c.fill([&](float x, float y) { return std::max(hair(x, y), y - head + 1 * s); }, hairC);
    }
  }
  return c.finish();
}

HudImage makeBanner(int w, int h) {
  Canvas c(w, h);
  const float period = float(w) / 8.0f;  // whole stripes across the width, so it tiles
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Adding 0.75 of the row slants the stripes, and u is the position within one period, from 0
      // to below 1. At width 256 a period is 32 pixels, 16 red and 16 light.
      const float u = std::fmod(float(x) + float(y) * 0.75f, period) / period;
      const bool red = u < 0.5f;
      const bool edge = y < 5 || y >= h - 5;
      const Rgba col = edge ? Rgba{0.1f, 0.12f, 0.18f, 1} : red ? Rgba{0.86f, 0.16f, 0.14f, 1} : Rgba{0.96f, 0.95f, 0.9f, 1};
      c.blend(x, y, col, 1);
    }
  return c.finish();
}

HudImage makeFlare(int s) {
  Canvas c(s, s);
  const float f = float(s), cx = f / 2, cy = f / 2;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Scales the offset so that r is 1 on the circle touching the image's sides.
      const float dx = (float(x) + 0.5f - cx) / (f / 2), dy = (float(y) + 0.5f - cy) / (f / 2);
      const float r = std::hypot(dx, dy);
      // Corners beyond the circle stay transparent, and 1 - r stays positive for the powers below.
      if (r >= 1) continue;
      const float ang = std::atan2(dy, dx);
      // The absolute cosine of three times the angle peaks every 60 degrees, giving six rays. The
      // power of 24 narrows them: 10 degrees off a peak, only about 0.03 is left.
      const float rays = std::pow(std::abs(std::cos(ang * 3.0f)), 24.0f) * (1 - r);
      const float glow = std::pow(1 - r, 3.0f);
      const float k = std::clamp(glow + 0.6f * rays, 0.0f, 1.0f);
      // The colour is constant and only the coverage changes, so the flare fades out through
      // alpha.
      c.blend(x, y, {1.0f, 0.85f, 0.6f, 1}, k);
    }
  return c.finish();
}

HudImage makePickupIcon(PickupIcon kind, int s) {
  Canvas c(s, s);
  const float f = float(s);
  // Signed distance to a polygon (points in order, pixels).
  auto polygon = [](float x, float y, const std::vector<std::array<float, 2>>& pts) {
    float edge = 1e9f;
    bool inside = false;
    // j starts at the last point, which closes the polygon without repeating its first.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto& a = pts[i];
      const auto& b = pts[j];
      edge = std::min(edge, segment(x, y, a[0], a[1], b[0], b[1]));
      // Even-odd test: each edge crossed to the right of the point flips inside. The first
      // condition also rules out horizontal edges, so the division never has a zero divisor.
      if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    }
    return inside ? -edge : edge;
  };
  // Every kind needs a case that sets this, because calling an empty std::function throws.
  std::function<float(float, float)> shape;
  switch (kind) {
    case PickupIcon::Bolt: {
      // Two slanted wedges, joined at the middle: the usual zigzag.
      const std::vector<std::array<float, 2>> upper{{f * 0.58f, f * 0.06f}, {f * 0.30f, f * 0.56f}, {f * 0.56f, f * 0.50f}};
      const std::vector<std::array<float, 2>> lower{{f * 0.44f, f * 0.50f}, {f * 0.70f, f * 0.44f}, {f * 0.42f, f * 0.94f}};
      // Captured by value, because the point lists end with the case while shape is called after
      // the switch. The smaller distance joins the two wedges into one shape, so no outline shows
      // between them.
      shape = [=](float x, float y) { return std::min(polygon(x, y, upper), polygon(x, y, lower)); };
      break;
    }
    case PickupIcon::Shield: {
      const std::vector<std::array<float, 2>> body{{f * 0.5f, f * 0.08f}, {f * 0.84f, f * 0.20f}, {f * 0.80f, f * 0.56f},
                                                   {f * 0.5f, f * 0.92f}, {f * 0.20f, f * 0.56f}, {f * 0.16f, f * 0.20f}};
      shape = [=](float x, float y) { return polygon(x, y, body); };
      break;
    }
    case PickupIcon::Plus: {
      const float h = f * 0.13f;
      shape = [=](float x, float y) {
        return std::min(segment(x, y, f * 0.18f, f * 0.5f, f * 0.82f, f * 0.5f), segment(x, y, f * 0.5f, f * 0.18f, f * 0.5f, f * 0.82f)) - h;
      };
      break;
    }
  }
  // This outline grows with the icon: 3.84 pixels at size 64.
  c.fill(shape, kOutline, f * 0.06f);
  c.fill(shape, {1.0f, 1.0f, 1.0f, 1});
  return c.finish();
}

}  // namespace iw::hud
