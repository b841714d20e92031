#pragma once
// The HUD's pictures, drawn in code: lock-on marker, locked marker, crosshair and the crowd's
// 2 x 4 flip-book sheet. tools/hud/make_hud_textures writes them to assets/textures/hud/.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace iw::hud {

// RGBA8, top row first (as PNG files store them).
struct HudImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // Alpha at (x, y), y from the top.
  uint8_t alpha(int x, int y) const { return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3]; }
};

// A downward chevron whose tip touches the bottom edge's centre: the marker stands on its target.
// `chevron` and `bar` are RGB, 0..1 (the defaults are the standard palette's).
struct HudRgb {
  float r, g, b;
};
HudImage makeLockOnMarker(int width = 48, int height = 40, HudRgb chevron = {1.0f, 0.28f, 0.12f},
                          HudRgb bar = {1.0f, 0.75f, 0.2f});
// Four corner brackets around the centre, for the locked target.
HudImage makeLockedMarker(int size = 64);
// A ring with four ticks and a centre dot.
HudImage makeCrosshair(int size = 64);
// 2 columns x 4 rows of spectator groups; frame k sits at column k % 2, row k / 2 counted from
// the bottom of the picture (texture v runs up), so offsets (0.5 * (k % 2), 0.25 * (k / 2))
// show frame k.
HudImage makeCrowdSheet(int cell = 128);
// Diagonal red and white stripes with a dark edge, tiling horizontally (banners, tickers).
HudImage makeBanner(int width = 256, int height = 64);
// A soft glow with six rays, for lens flares.
HudImage makeFlare(int size = 128);

// The symbols floating over the pickups, white on a dark outline so that they read over sea
// and sky alike and tell the pickups apart without their colours: a lightning bolt (boost), a
// shield (shield) and a plus (repair).
enum class PickupIcon { Bolt, Shield, Plus };
HudImage makePickupIcon(PickupIcon kind, int size = 96);

}  // namespace iw::hud
