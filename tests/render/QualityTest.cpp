#include <gtest/gtest.h>

#include "platform/render/Quality.h"

using namespace iw;

namespace {
// Each case starts at the default level with nothing chosen, and leaves it so.
struct QualityTest : ::testing::Test {
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    Quality::setAutomatic(2);
    Quality::forgetChoice();
  }
  static void feed(QualityGovernor& g, int frames, float seconds, bool play = true) {
    for (int i = 0; i < frames; ++i) g.frame(seconds, play);
  }
};
}  // namespace

TEST_F(QualityTest, NamesOfTheSettingsChoicesAndIndices) {
  EXPECT_EQ(Quality::parse("low"), 0);
  EXPECT_EQ(Quality::parse("Medium"), 2);
  EXPECT_EQ(Quality::parse("high"), Quality::count() - 1);
  EXPECT_EQ(Quality::parse("3"), 3);
  EXPECT_EQ(Quality::parse("Lowest"), 0);
  for (const char* bad : {"", "9", "-1", "ultra+", "1e3"}) EXPECT_EQ(Quality::parse(bad), -1) << bad;
}

TEST_F(QualityTest, MediumStaysWhereItHolds30FpsAndDropsToLowWhereNot) {
  const int warm = QualityGovernor::kWarmup, window = QualityGovernor::kWindow;
  {
    QualityGovernor g;
    // Slow frames outside play (loading, menus) and during the warm-up are not judged.
    feed(g, 500, 0.2f, false);
    feed(g, warm, 0.2f);
    feed(g, window, 0.025f);
    EXPECT_TRUE(g.decided());
    EXPECT_EQ(Quality::current(), 2);
    EXPECT_FALSE(Quality::chosen());
  }
  {
    QualityGovernor g;
    feed(g, warm, 0.01f);
    feed(g, window / 2 - 1, 0.01f);  // a few quick frames do not outvote a slow majority
    feed(g, window / 2 + 1, 0.05f);
    EXPECT_EQ(Quality::current(), 0);
    EXPECT_FALSE(Quality::chosen());
    feed(g, warm + window, 0.01f);  // decided once: it never climbs back by itself
    EXPECT_EQ(Quality::current(), 0);
  }
}

TEST_F(QualityTest, AChosenLevelIsLeftAlone) {
  Quality::set(3);
  QualityGovernor g;
  feed(g, QualityGovernor::kWarmup + QualityGovernor::kWindow, 0.2f);
  EXPECT_EQ(Quality::current(), 3);
}
