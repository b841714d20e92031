/*
 * Checks the generated HUD pictures through their alpha channel: where the lock-on marker is
 * painted, that the crowd sheet's frames are filled and change from one to the next, and that the
 * stored PNGs match the generator. Colours are not compared, so a change of colour alone passes
 * here.
 */
#include <gtest/gtest.h>

#include "game/hud/HudTextures.h"
#include "platform/render/Texture.h"

using namespace iw;
using namespace iw::hud;

namespace {

// The drawn marker stands on its target: its tip is the bottom edge's centre.
TEST(HudTextures, LockOnTipTouchesTheBottomCentre) {
  const HudImage m = makeLockOnMarker(48, 40);
  EXPECT_GT(m.alpha(24, 39), 128);
  EXPECT_EQ(m.alpha(2, 39), 0);
  EXPECT_EQ(m.alpha(45, 39), 0);
}

TEST(HudTextures, CrowdSheetHoldsEightDifferentFrames) {
  const int cell = 64;
  const HudImage s = makeCrowdSheet(cell);
  ASSERT_EQ(s.width, 2 * cell);
  ASSERT_EQ(s.height, 4 * cell);
  // With 64-pixel cells, frame 3 starts at x0 = 64, y0 = 128.
  auto cellAlpha = [&](int k) {
    // Frame k: column k % 2, row k / 2 counted from the bottom of the picture.
    const int x0 = (k % 2) * cell, y0 = (3 - k / 2) * cell;
    std::vector<uint8_t> a;
    for (int y = y0; y < y0 + cell; ++y)
      for (int x = x0; x < x0 + cell; ++x) a.push_back(s.alpha(x, y));
    return a;
  };
  for (int k = 0; k < 8; ++k) {
    // The % 8 pairs frame 7 with frame 0, so the loop back to the start must show a change too.
    const auto a = cellAlpha(k), b = cellAlpha((k + 1) % 8);
    int covered = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      covered += a[i] > 128;
      differ += std::abs(int(a[i]) - int(b[i])) > 64;
    }
    // The bound is 409 of a cell's 4096 pixels.
    EXPECT_GT(covered, cell * cell / 10) << "frame " << k << " is empty";
    EXPECT_GT(differ, 20) << "frames " << k << " and " << (k + 1) % 8 << " look the same";
  }
}

// The pictures in assets/textures/hud are the generator's output (rerun the tool after a change).
TEST(HudTextures, AssetsMatchTheGenerator) {
  const struct {
    const char* file;
    HudImage img;
  } cases[] = {{"lock_on", makeLockOnMarker()}, {"locked", makeLockedMarker()}, {"crosshair", makeCrosshair()},
               {"crowd", makeCrowdSheet()},     {"banner", makeBanner()},        {"flare", makeFlare()},
               {"pickup_bolt", makePickupIcon(PickupIcon::Bolt)}, {"pickup_shield", makePickupIcon(PickupIcon::Shield)},
               {"pickup_plus", makePickupIcon(PickupIcon::Plus)}};
  for (auto& c : cases) {
    std::string err;
    const Image png = Image::loadPng(std::string(IW_ASSET_DIR) + "/textures/hud/" + c.file + ".png", &err);
    ASSERT_FALSE(png.empty()) << err;
    // Equal sizes must be settled first, as the loop below reads both pictures with the PNG's
    // bounds.
    ASSERT_EQ(png.width, c.img.width) << c.file;
    ASSERT_EQ(png.height, c.img.height) << c.file;
    int off = 0;
    // PNG rows count from the bottom and generated rows from the top, hence the flipped y; alpha
    // may differ by up to 2 of 255.
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x)
        off += std::abs(int(png.pixel(x, png.height - 1 - y).a * 255 + 0.5f) - int(c.img.alpha(x, y))) > 2;
    EXPECT_EQ(off, 0) << c.file;
  }
}

}  // namespace
