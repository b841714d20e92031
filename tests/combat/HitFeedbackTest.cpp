#include "CombatFixture.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/EnemyCollision.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/PlayerCollision.h"
#include "platform/physics/Collider.h"

using namespace iw;
using namespace iw::test;

namespace {

// A player and an enemy that touch through synthetic contacts, with the feedback in the level.
class HitFeedbackTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    level();
    fx = world.createEntity("HitFeedback")->addComponent<HitFeedback>();
    player = vessel("Player", "Player", 100);
    player->addComponent<DoublePowerHit>();
    ram = player->addComponent<EnemyCollision>();
    enemy = vessel("Enemy", "EnemyCollider", 100, vec3(0, 0, 10));  // apart: only our contacts
    taken = enemy->addComponent<PlayerCollision>();
    frames(1);
  }
  // One contact at `speed`, run on both sides as the physics would.
  void collide(float speed) {
    Contact toEnemy;
    toEnemy.partner = enemy;
    toEnemy.relativeVelocity = vec3(0, 0, -speed);
    toEnemy.points.push_back({vec3(0, 0.5f, 2), vec3(0, 0, -1)});
    Contact toPlayer = toEnemy;
    toPlayer.partner = player;
    ram->onContactEnter(toEnemy);
    taken->onContactEnter(toPlayer);
  }
  HitFeedback* fx = nullptr;
  Entity* player = nullptr;
  Entity* enemy = nullptr;
  EnemyCollision* ram = nullptr;
  PlayerCollision* taken = nullptr;
};

TEST_F(HitFeedbackTest, OneContactGivesOneBurstAndANumberForEachSide) {
  collide(30);  // 30 to the enemy, 10 to the player
  EXPECT_EQ(fx->hits(), 2);
  EXPECT_EQ(fx->bursts(), 1) << "both handlers of one contact: one burst of sparks and spray";
  EXPECT_GT(fx->liveParticles(), 0);
  ASSERT_EQ(fx->numbers().size(), 2u);
  EXPECT_EQ(fx->numbers()[0].value, 30);
  EXPECT_FALSE(fx->numbers()[0].toPlayer);
  EXPECT_EQ(fx->numbers()[1].value, 10);
  EXPECT_TRUE(fx->numbers()[1].toPlayer);
  EXPECT_EQ(fx->wrecks(), 0);

  // Everything goes by itself: numbers, particles, and the hit-stop gives the clock back.
  EXPECT_TRUE(fx->hitStopActive());
  EXPECT_FLOAT_EQ(world.time().timeScale, fx->hitStopScale);
  frames(12, 1.0f / 60);
  EXPECT_FALSE(fx->hitStopActive());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
  seconds(2);
  EXPECT_TRUE(fx->numbers().empty());
  EXPECT_EQ(fx->liveParticles(), 0);

  // A later contact at the same point is a new hit.
  collide(30);
  EXPECT_EQ(fx->bursts(), 2);
}

TEST_F(HitFeedbackTest, HitStopAndShakeGrowWithTheDamageUpToACap) {
  EXPECT_EQ(fx->hitStopFor(0), 0.0f);
  EXPECT_EQ(fx->shakeFor(0), 0.0f);
  EXPECT_LT(fx->hitStopFor(5), fx->hitStopFor(30));
  EXPECT_LT(fx->shakeFor(5), fx->shakeFor(30));
  EXPECT_FLOAT_EQ(fx->hitStopFor(10000), fx->maxHitStop);
  EXPECT_FLOAT_EQ(fx->shakeFor(10000), fx->maxShake);
  EXPECT_LT(HitFeedback::fontSizeFor(5), HitFeedback::fontSizeFor(40));
}

TEST_F(HitFeedbackTest, AShieldedTouchSparksButShowsNoNumberAndDoesNotStopTime) {
  player->getComponent<DoublePowerHit>()->playerShield = true;
  Contact toPlayer;
  toPlayer.partner = player;
  toPlayer.relativeVelocity = vec3(0, 0, -30);
  taken->onContactEnter(toPlayer);
  EXPECT_EQ(fx->bursts(), 1);
  EXPECT_TRUE(fx->numbers().empty());
  EXPECT_FALSE(fx->hitStopActive());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(HitFeedbackTest, APauseDuringTheHitStopKeepsTheGameStopped) {
  collide(30);
  ASSERT_TRUE(fx->hitStopActive());
  level().PauseGame();
  frames(30, 1.0f / 60);
  EXPECT_FLOAT_EQ(world.time().timeScale, 0.0f) << "the hit-stop must not resume a paused level";
  level().ResumeGame();
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
  // Removed mid-stop (scene change): the clock is not left slowed.
  seconds(0.6f);  // a new ram, not a bounce of the first
  collide(30);
  ASSERT_TRUE(fx->hitStopActive());
  world.destroyImmediate(&fx->entity());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(HitFeedbackTest, AKillSinksABurningWreckAtOnceWhileTheReportKeepsItsDelay) {
  bar(enemy).SetValue(20);
  const int before = level().count();
  const double t0 = world.time().gameTimeExact;
  collide(30);
  EXPECT_EQ(fx->wrecks(), 1);
  ASSERT_FALSE(fx->numbers().empty());
  EXPECT_TRUE(fx->numbers()[0].kill);
  Entity* wreck = world.find("Enemy Wreck");
  ASSERT_NE(wreck, nullptr);
  ASSERT_NE(wreck->getComponent<SinkingWreck>(), nullptr);
  frames(1);
  EXPECT_TRUE(enemy == nullptr || world.find("Enemy") == nullptr) << "the vessel itself goes at once";

  // The wreck goes down, burning, while the level waits for the report.
  const float y0 = wreck->position().y;
  while (world.time().gameTimeExact - t0 < 2.9) frames(1, 1.0f / 60);
  EXPECT_LT(wreck->position().y, y0 - 0.5f);
  EXPECT_GT(fx->liveParticles(), 0) << "fire and smoke";
  EXPECT_EQ(level().count(), before) << "the kill report still waits its 3 s of game time";
  while (world.time().gameTimeExact - t0 < 3.1) frames(1, 1.0f / 60);
  EXPECT_EQ(level().count(), before - 1);
  seconds(4);
  EXPECT_EQ(world.find("Enemy Wreck"), nullptr);
}

TEST_F(HitFeedbackTest, WithoutFeedbackInTheSceneHitsStillCount) {
  world.destroyImmediate(&fx->entity());
  ASSERT_EQ(HitFeedback::instance, nullptr);
  collide(30);
  EXPECT_EQ(bar(enemy).GetValue(), 70);
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
}

}  // namespace
