// The enemies of the real level scene: each level's row of enemy settings reaches the spawned
// boats, and a wind-up shows its "!" and sounds its rising tone until the ram is launched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/GameSession.h"
#include "game/combat/RamWarning.h"
#include "game/hud/EnemyArrows.h"
#include "game/level/LevelEnemies.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/ui/Gui.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/ComputerDriver.h"

namespace iw {
namespace {

// Runs the real level scene headless, with a data directory named after the process id so that
// test processes running side by side do not share saves.
struct EnemiesInLevel : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("iw-enemies-" + std::to_string(getpid()))).string();
  std::unique_ptr<GameSession> session;
  // A new session is constructed before the assignment drops the old one, so a test that plays
  // twice resets the session first. A failed ASSERT in here leaves only this helper, not the
  // calling test.
  void play(int level) {
    SessionOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.fresh = true;
    o.scene = "GamePlay";
    o.level = level;
    session = std::make_unique<GameSession>(o);
    ASSERT_TRUE(session->start());
  }
  // Game time advances by a fixed 1/60 s per frame, so 60 frames are one second however fast the
  // test runs.
  void frames(int n) {
    for (int i = 0; i < n; ++i) session->frame(1.0f / 60.0f);
  }
  void TearDown() override {
    // The session goes before its data directory is deleted; the error_code overload keeps a
    // failed delete from throwing.
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  World& world() { return session->world(); }
  // The tag keeps out computer drivers on other entities.
  std::vector<ComputerDriver*> enemies() {
    std::vector<ComputerDriver*> out;
    for (ComputerDriver* d : world().findComponents<ComputerDriver>())
      if (d->entity().tag == "EnemyCollider") out.push_back(d);
    return out;
  }
  // Reads the template file itself, so expected values start from the unscaled numbers and not
  // from a boat the level has already changed.
  Json templateComponent(const std::string& tmpl, const std::string& type) {
    const Json j = readJsonFile(world().assetPath("templates/" + tmpl + ".json"));
    for (const Json& c : j["entity"]["components"])
      if (c["type"] == type) return c;
    return Json::object();
  }
};

TEST_F(EnemiesInLevel, EachLevelsSettingsReachItsEnemies) {
  for (int level : {0, 4, 9}) {
    play(level);
    frames(2);
    const LevelEnemies* le = world().findComponent<LevelEnemies>();
    ASSERT_NE(le, nullptr);
    ASSERT_EQ(le->appliedLevel(), level);
    const auto drivers = enemies();
    ASSERT_FALSE(drivers.empty());
    for (ComputerDriver* d : drivers) {
      // A spawned name such as "Boat(1)" is cut to "Boat", the template's file name; without a
      // bracket, find gives npos and the whole name is kept.
      const std::string tmpl = d->entity().name.substr(0, d->entity().name.find('('));
      const Json bar = templateComponent(tmpl, "HealthBar");
      const Json boat = templateComponent(tmpl, "BoatController");
      // Rounded to the nearest whole number, halves away from zero: 50 * 0.75 = 37.5 expects 38.
      const int health = int(std::lround(bar["maxValue"].get<float>() * le->healthScale[size_t(level)]));
      EXPECT_EQ(d->entity().getComponent<HealthBar>()->maxValue, health) << tmpl << " level " << level;
      // The current value must match the scaled maximum too, so an enemy starts with a full bar.
      EXPECT_EQ(d->entity().getComponent<HealthBar>()->value, health);
      EXPECT_NEAR(d->entity().getComponent<BoatController>()->topSpeed,
                  boat["topSpeed"].get<float>() * le->speedScale[size_t(level)], 1e-3f);
      EXPECT_FLOAT_EQ(d->aggression, le->aggression[size_t(level)]);
      EXPECT_FLOAT_EQ(d->windUpTime, le->windUpTime[size_t(level)]);
    }
    session.reset();
  }
}

// The first level's one target is slow and easy to sink; the last level's fleet is faster,
// quicker to charge and, all told, far tougher.
TEST_F(EnemiesInLevel, TheFirstTargetIsSlowAndWeak) {
  play(0);
  frames(2);
  ASSERT_EQ(enemies().size(), 1u);
  ComputerDriver* first = enemies()[0];
  const float speed0 = first->entity().getComponent<BoatController>()->topSpeed;
  const int health0 = first->entity().getComponent<HealthBar>()->maxValue;
  const float windUp0 = first->windUpTime;
  EXPECT_LT(speed0, 20.0f);
  EXPECT_LE(health0, 60) << "two good rams at most";
  // The first level's figures were copied out above because its entities end with the session.
  session.reset();
  play(9);
  frames(2);
  int fleet = 0;
  for (ComputerDriver* d : enemies()) {
    // Each boat of the last level must pass this alone, while health is compared as a sum: a first
    // target of 60 needs a fleet total above 300.
    EXPECT_GT(d->entity().getComponent<BoatController>()->topSpeed, speed0 * 1.4f);
    EXPECT_LT(d->windUpTime, windUp0);
    fleet += d->entity().getComponent<HealthBar>()->maxValue;
  }
  EXPECT_GT(fleet, health0 * 5);
}

// Follows one enemy through three stages: no cue before the wind-up, marker and rising tone during
// it, and both gone once the ram begins.
TEST_F(EnemiesInLevel, AWindUpFlashesAMarkerAndSoundsARisingToneUntilTheRam) {
  play(0);
  frames(2);
  const RamWarning* cue = world().findComponent<RamWarning>();
  const EnemyArrows* arrows = world().findComponent<EnemyArrows>();
  ASSERT_NE(cue, nullptr);
  ASSERT_NE(arrows, nullptr);
  ComputerDriver* enemy = enemies().at(0);
  Entity& boat = enemy->entity();
  ASSERT_EQ(cue->watched(), 1);
  AudioSource* tone = cue->toneOf(boat);
  ASSERT_NE(tone, nullptr);
  EXPECT_FALSE(cue->windingUp(boat));
  EXPECT_FALSE(cue->badgeOf(boat));
  EXPECT_FALSE(tone->isPlaying());
  // The player's boat sits still: the enemy comes for it and winds up within seconds.
  int n = 0;
  while (enemy->mode() != ComputerDriver::Mode::WindUp && n++ < 60 * 20) frames(1);
  // The wait stops after 60 * 20 = 1200 frames, so an enemy that never winds up fails here instead
  // of hanging the test.
  ASSERT_EQ(enemy->mode(), ComputerDriver::Mode::WindUp);
  frames(2);
  // The "!" shows either over the boat, at its fixed size, or on the boat's edge arrow.
  auto shownOnce = [&] {
    vec2 c;
    float d = 0;
    const bool over = cue->badgeOf(boat, &c, &d);
    const bool onArrow = std::any_of(arrows->arrows().begin(), arrows->arrows().end(),
                                     [](const EnemyArrows::Arrow& a) { return a.warn; });
    // Comparing two bools for inequality fails both when the marker is missing and when it shows
    // twice.
    EXPECT_NE(over, onArrow) << "in one place";
    if (over) {
      // The size is given for a screen 720 high and scales with height, so at 1440 the marker is
      // twice as large.
      EXPECT_FLOAT_EQ(d, cue->size * float(Gui::screenHeight()) / 720.0f);
      EXPECT_GT(c.x, 0);
      EXPECT_LT(c.x, float(Gui::screenWidth()));
      EXPECT_GT(c.y, 0);
      EXPECT_LT(c.y, float(Gui::screenHeight()));
    }
  };
  EXPECT_TRUE(cue->windingUp(boat));
  shownOnce();
  EXPECT_TRUE(tone->isPlaying());
  EXPECT_GT(cue->warning(), 0);
  const float early = tone->pitch;
  // Goes 60% further into the wind-up, so a windUpTime of 2 s gives 72 frames. That leaves time
  // for the pitch to climb while the mode is still WindUp.
  frames(int(enemy->windUpTime * 60 * 0.6f));
  ASSERT_EQ(enemy->mode(), ComputerDriver::Mode::WindUp);
  shownOnce();
  EXPECT_GT(tone->pitch, early + 0.3f) << "the tone rises";
  while (enemy->mode() == ComputerDriver::Mode::WindUp && n++ < 60 * 25) frames(1);
  // The count n carries on from the first wait, which used at most 1200 of the 1500 frames, so at
  // least 300 frames, or 5 s, were left for the launch.
  EXPECT_EQ(enemy->mode(), ComputerDriver::Mode::Ram);
  frames(1);
  EXPECT_FALSE(cue->windingUp(boat));
  EXPECT_FALSE(cue->badgeOf(boat));
  EXPECT_FALSE(tone->isPlaying());
}

}  // namespace
}  // namespace iw
