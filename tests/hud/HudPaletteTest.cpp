#include <gtest/gtest.h>

#include <cmath>

#include "game/hud/HudPalette.h"
#include "game/hud/HudTextures.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/ui/Graphic.h"

using namespace iw;

namespace {

struct PaletteReset : ::testing::Test {
  void TearDown() override {
    HudPalette::choose(false);
    ui::setTextScale(1.0f);
  }
};

// With the colour-blind palette a bar says whose it is by its team colour at any health; a bar
// of no team, and every bar without the palette, keeps the green-to-red health scale.
TEST_F(PaletteReset, HealthBarFillFollowsTheChosenPalette) {
  const HudPalette safe = HudPalette::colourBlindSafe();
  const struct {
    bool palette;
    int32_t team;
    float fraction;
    Color expected;
  } cases[] = {
      {true, 1, 1.0f, safe.player},  {true, 1, 0.1f, safe.player}, {true, 2, 1.0f, safe.enemy},
      {true, 2, 0.2f, safe.enemy},   {true, 0, 0.2f, HealthBar::colorFor(0.2f)},
      {false, 1, 1.0f, HealthBar::colorFor(1.0f)}, {false, 2, 0.2f, HealthBar::colorFor(0.2f)},
  };
  for (const auto& c : cases) {
    HudPalette::choose(c.palette);
    EXPECT_EQ(HealthBar::fillFor(c.fraction, c.team), c.expected)
        << "palette " << c.palette << " team " << c.team << " at " << c.fraction;
  }
}

// Player, enemy and pickups differ in the safe palette by more than hue: the red-green pair of
// the standard palette is gone, and the enemy is far brighter than the player in the blue channel
// a red-green deficient eye still sees.
TEST_F(PaletteReset, SafePaletteSeparatesTeamsWithoutRedGreen) {
  const HudPalette p = HudPalette::colourBlindSafe();
  EXPECT_TRUE(p.colourBlind);
  EXPECT_GT(p.player.b - p.enemy.b, 0.8f);
  EXPECT_GT(p.pickup.r + p.pickup.g + p.pickup.b, 2.9f);
  HudPalette::choose(true);
  EXPECT_EQ(HudPalette::current().enemy, p.enemy);
  HudPalette::choose(false);
  EXPECT_FALSE(HudPalette::current().colourBlind);
}

TEST(HudPaletteTextures, LockOnMarkerTakesTheGivenColour) {
  const hud::HudImage m = hud::makeLockOnMarker(48, 40, {0.0f, 0.5f, 1.0f}, {1, 1, 1});
  // A pixel well inside the left stroke of the chevron.
  const size_t i = (size_t(20) * 48 + 14) * 4;
  ASSERT_GT(m.rgba[i + 3], 200);
  EXPECT_LT(m.rgba[i + 0], 30);
  EXPECT_NEAR(m.rgba[i + 1], 128, 20);
  EXPECT_GT(m.rgba[i + 2], 230);
}

TEST_F(PaletteReset, TextScaleStaysWithinSaneBounds) {
  const struct {
    float in, out;
  } cases[] = {{1.25f, 1.25f}, {1.0f, 1.0f}, {9.0f, 2.0f}, {0.0f, 0.5f}, {std::nanf(""), 1.0f}};
  for (const auto& c : cases) {
    ui::setTextScale(c.in);
    EXPECT_FLOAT_EQ(ui::textScale(), c.out) << c.in;
  }
}

}  // namespace
