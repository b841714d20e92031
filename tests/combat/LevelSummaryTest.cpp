#include "CombatFixture.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/EnemyCollision.h"
#include "game/combat/PlayerCollision.h"
#include "game/level/LevelSummary.h"
#include "game/level/StoreKeys.h"
#include "platform/ui/Graphic.h"

using namespace iw;
using namespace iw::test;

namespace {

Contact contactWith(Entity* partner, float speed) {
  Contact c;
  c.partner = partner;
  c.relativeVelocity = vec3(0, 0, -speed);
  return c;
}

// The arena level (three enemies to beat) with a tally, its two panel texts and a player that
// rams and is rammed.
class LevelSummaryTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    level();
    Entity* e = world.createEntity("Summary");
    complete = world.createEntity("CompleteValues", e)->addComponent<ui::Text>();
    failed = world.createEntity("FailValues", e)->addComponent<ui::Text>();
    badge = world.createEntity("NewBest", e);
    badge->setActive(false);
    tally = e->addComponent<LevelSummary>();
    tally->CompleteSummary = complete;
    tally->FailSummary = failed;
    tally->NewBestBadge = badge;
    player = vessel("Player", "Player", 100);
    player->addComponent<DoublePowerHit>();
    ram = player->addComponent<EnemyCollision>();
    frames(1);
  }

  // Wins the arena after `s` seconds of play: kill reports until the last of three enemies.
  void winAfter(float s) {
    seconds(s);
    for (int i = 0; i < 3 && !level().success; ++i) level().Enemy_Count();
  }

  LevelSummary* tally = nullptr;
  ui::Text* complete = nullptr;
  ui::Text* failed = nullptr;
  Entity* badge = nullptr;
  Entity* player = nullptr;
  EnemyCollision* ram = nullptr;
};

}  // namespace

TEST(LevelSummaryFormat, TimesAndCardLines) {
  struct Row {
    float seconds;
    const char* text;
  };
  for (const Row& r : {Row{0, "0:00"}, Row{-3, "0:00"}, Row{NAN, "0:00"}, Row{9.99f, "0:09"}, Row{42.7f, "0:42"},
                       Row{60, "1:00"}, Row{3725, "62:05"}})
    EXPECT_EQ(summaryTime(r.seconds), r.text) << r.seconds;

  Store s;
  EXPECT_EQ(levelCardBest(s, 0), "") << "never won";
  s.setInt(keys::levelBestRamSpeed(0), 48);
  EXPECT_EQ(levelCardBest(s, 0), "") << "a ram speed alone is not a win";
  s.setFloat(keys::levelBestTime(0), 42.5f);
  EXPECT_EQ(levelCardBest(s, 0), "BEST 0:42\nRAM 173 km/h");
  s.setFloat(keys::levelBestTime(3), -1.0f);
  EXPECT_FALSE(readLevelBests(s, 3).won) << "a damaged time is no win";
}

// A real ram and two handed-in contacts are counted; the win's panel shows them with the pay.
TEST_F(LevelSummaryTest, RamsAndHitsAreTalliedAndShownOnTheCompletePanel) {
  // A real contact: the player drives into an enemy at 30 units per second.
  Entity* target = vessel("Target", "EnemyCollider", 100, vec3(0, 0, 6));
  target->addComponent<PlayerCollision>();
  player->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 30));
  for (int i = 0; i < 50 && bar(target).GetValue() == 100; ++i) frames(1);
  ASSERT_EQ(bar(target).GetValue(), 70);
  EXPECT_EQ(tally->rams, 1);
  EXPECT_EQ(tally->bestRamSpeed, 30);
  EXPECT_EQ(tally->damageDealt, 30);
  EXPECT_EQ(tally->damageTaken, 10) << "30 / 3";

  // An overkill counts only the health the enemy had; a touch at speed 0 is no ram.
  Entity* weak = vessel("Weak", "EnemyCollider", 20, vec3(40, 0, 0));
  ram->onContactEnter(contactWith(weak, 65.4f));  // 60 damage on 20 health
  ram->onContactEnter(contactWith(target, 0.4f));
  // Not an enemy: no ram.
  ram->onContactEnter(contactWith(vessel("Crate", "Untagged", 100, vec3(-40, 0, 0)), 90));
  EXPECT_EQ(tally->rams, 2);
  EXPECT_EQ(tally->bestRamSpeed, 65);
  EXPECT_EQ(tally->damageDealt, 50);

  // The weak enemy's kill report comes 3 s later; each kill pays 150, the win another 150.
  winAfter(61.0f - tally->elapsed());
  EXPECT_TRUE(tally->finished);
  EXPECT_EQ(complete->text, "1:01\n50\n10\n2\n234 km/h\n+600");
  EXPECT_EQ(failed->text, complete->text);
  EXPECT_TRUE(badge->activeSelf()) << "first win: a new best";
  EXPECT_NEAR(store.getFloat(keys::levelBestTime(0)), 61.0f, 0.05f);
  EXPECT_EQ(store.getInt(keys::levelBestDamage(0)), 50);
  EXPECT_EQ(store.getInt(keys::levelBestRamSpeed(0)), 65);
  EXPECT_EQ(store.getInt(keys::UnlockedLevels), 1);

  // After the end nothing more counts, and a late loss report changes neither panel nor bests.
  ram->onContactEnter(contactWith(target, 50));
  level().OnFail();
  EXPECT_EQ(failed->text, "1:01\n50\n10\n2\n234 km/h\n+600");
  EXPECT_EQ(store.getInt(keys::levelBestDamage(0)), 50);
}

// Each best improves on its own: a slower win keeps the faster time but may raise the damage.
TEST_F(LevelSummaryTest, BestsOnlyImprove) {
  struct Row {
    const char* what;
    float storedTime;  // 0: no key
    int32_t storedDamage, storedRam;
    float expectTime;
    int32_t expectDamage, expectRam;
    bool newBest;
  };
  // This run: a win after about 10 s, 25 damage dealt at a best ram of 40.
  const Row rows[] = {
      {"first win", 0, 0, 0, 10, 25, 40, true},
      {"slower win keeps the time", 5, 10, 90, 5, 25, 90, false},
      {"faster win, less damage", 30, 100, 20, 10, 100, 40, true},
      {"damaged best time is replaced", -7, 0, 0, 10, 25, 40, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    store.deleteAll();
    if (r.storedTime != 0) store.setFloat(keys::levelBestTime(0), r.storedTime);
    if (r.storedDamage) store.setInt(keys::levelBestDamage(0), r.storedDamage);
    if (r.storedRam) store.setInt(keys::levelBestRamSpeed(0), r.storedRam);
    world.setTimeScale(1);
    world.loadSceneNow("Empty");
    frames(1);
    SetUp();
    ram->onContactEnter(contactWith(vessel("E", "EnemyCollider", 25, vec3(0, 0, 30)), 40.2f));
    winAfter(10.0f - tally->elapsed());
    EXPECT_NEAR(store.getFloat(keys::levelBestTime(0)), r.expectTime, 0.05f);
    EXPECT_EQ(store.getInt(keys::levelBestDamage(0)), r.expectDamage);
    EXPECT_EQ(store.getInt(keys::levelBestRamSpeed(0)), r.expectRam);
    EXPECT_EQ(tally->newBestTime, r.newBest);
    EXPECT_EQ(badge->activeSelf(), r.newBest);
  }
}

// A lost level shows its summary on the fail panel and saves no best.
TEST_F(LevelSummaryTest, ALossShowsTheTallyAndSavesNothing) {
  bar(player).SetValue(5);
  vessel("Rammer", "EnemyCollider", 100, vec3(0, 0, 30))->addComponent<PlayerCollision>()->onContactEnter(
      contactWith(player, 60));  // 20 damage, 5 of it taken
  seconds(2.5f);  // the loss report
  ASSERT_TRUE(level().fail);
  EXPECT_EQ(failed->text, "0:02\n0\n5\n0\n0 km/h\n+0");
  EXPECT_FALSE(store.hasKey(keys::levelBestTime(0)));
  EXPECT_FALSE(store.hasKey(keys::levelBestDamage(0)));
  EXPECT_FALSE(badge->activeSelf());
}
