/*
 * Follows a bomb from its first visitor to the end of its blast. A vessel entering the detector
 * starts a countdown that fills a bar by one step a frame; on the tenth step the detector switches
 * itself off and the blast entity on. The blast destroys the vessels inside it and reports them to
 * the GameManager three seconds later. Tests that are not about the entry set bombActivate
 * directly and start from the countdown.
 */
#include "CombatFixture.h"
#include "game/combat/BombBlast.h"
#include "game/combat/BombDetection.h"
#include "game/combat/DoublePowerHit.h"
#include "platform/ui/Graphic.h"

using namespace iw;
using namespace iw::test;

namespace {

class BombTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    level();
    detector = trigger("BombDetector", "", vec3(0, 0, 0), vec3(6, 4, 6));
    bomb = detector->addComponent<BombDetection>();
    bomb->bombImg = world.createEntity("Marker", detector);
    bomb->bombImg->setActive(false);
    // The bar is a child of the marker, so it can show only while the marker is active as well.
    Entity* barEntity = world.createEntity("Bar", bomb->bombImg.get());
    bomb->bombBar = barEntity->addComponent<ui::Image>();
    bomb->bombBar->fillAmount = 0;
    bomb->bombBar->setEnabled(false);
    // Wider than the detector, reaching 8 units from the centre against 3, so it also catches
    // vessels that are beyond the detector's edge.
    blastEntity = trigger("BombBlast", "", vec3(0, 0, 0), vec3(16, 6, 16));
    blast = blastEntity->addComponent<BombBlast>();
    blastEntity->setActive(false);
    bomb->bombObj = blastEntity;
    frames(1);
  }
  Entity* detector = nullptr;
  BombDetection* bomb = nullptr;
  Entity* blastEntity = nullptr;
  BombBlast* blast = nullptr;
};

}  // namespace

TEST(BombFill, TenSinglePrecisionStepsReachOne) {
  ui::Clamped01 f = 0;
  for (int i = 1; i <= 10; ++i) {
    f += BombDetection::kFillStep;
    if (i < 10) {
      ASSERT_LT(float(f), 1.0f) << "step " << i;
    }
  }
  // The comparison is exact: a sum left one rounding error short of 1 after ten steps would fail
  // here.
  EXPECT_EQ(float(f), 1.0f);
}

// A vessel drives in and straight out again; the countdown runs on regardless.
TEST_F(BombTest, GoesOffOnTheTenthFrameAfterTheFirstEntryEvenIfTheVesselLeft) {
  // Its centre starts 3 units short of the detector's edge at z = -3, so the bomb is set off by a
  // real physics entry.
  Entity* enemy = vessel("Enemy", "EnemyCollider", 100, vec3(0, 0, -6));
  enemy->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 100));
  int entered = -1;
  // Stops on the frame of the entry, when one step of the countdown has already run; 30 frames cap
  // the wait.
  for (int f = 0; f < 30 && !bomb->bombActivate; ++f) {
    frames(1);
    entered = f;
  }
  ASSERT_TRUE(bomb->bombActivate) << "the vessel set the bomb off";
  EXPECT_TRUE(bomb->bombImg->activeSelf());
  EXPECT_TRUE(bomb->bombBar->enabled());
  EXPECT_FLOAT_EQ(bomb->bombBar->fillAmount, 0.1f) << "the entry frame's step is the first";
  // Gone from the detector well before the end.
  enemy->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 0));
  enemy->setPosition(vec3(0, 0, 60));
  // One step on entry plus these eight makes nine, a fill of about 0.9.
  frames(8);
  EXPECT_TRUE(detector->activeSelf()) << "9 steps: not yet";
  EXPECT_FALSE(blastEntity->activeSelf());
  frames(1);
  EXPECT_FALSE(detector->activeSelf()) << "the 10th step: swapped for the blast";
  EXPECT_TRUE(blastEntity->activeSelf());
  EXPECT_TRUE(blast->enabled());
  EXPECT_FALSE(bomb->bombActivate);
  EXPECT_FALSE(bomb->bombImg->activeSelf());
  EXPECT_FALSE(bomb->bombBar->enabled());
  EXPECT_EQ(float(bomb->bombBar->fillAmount), 0.0f);
  (void)entered;
}

TEST_F(BombTest, UntaggedVisitorsDoNotSetItOff) {
  Entity* crate = trigger("Crate", "CanDestroy", vec3(0), vec3(1));
  bomb->onTriggerEnter(*crate->getComponent<Collider>());
  // Twice the length of a countdown, so one started by mistake would have finished by now.
  frames(20);
  EXPECT_FALSE(bomb->bombActivate);
  EXPECT_TRUE(detector->activeSelf());
}

// Player and two enemies lie inside the blast when it appears: every one is destroyed, whatever
// its health or shield, and each gets its own report three seconds later.
TEST_F(BombTest, TheBlastDestroysEveryVesselInsideAndReportsEachOnce) {
  GameManager& gm = level();
  const int32_t before = gm.count();
  Entity* player = vessel("Player", "Player", 100, vec3(4, 0, 0));
  auto* hit = player->addComponent<DoublePowerHit>();
  // A second collider of the player's, also tagged, also inside.
  Entity* nose = world.createEntity("Nose", player);
  nose->tag = "Player";
  nose->setLocalPosition(vec3(0, 0, 2.5f));
  nose->addComponent<BoxCollider>();
  Entity* e1 = vessel("Enemy1", "EnemyCollider", 100, vec3(-4, 0, 0));
  Entity* e2 = vessel("Enemy2", "EnemyCollider", 40, vec3(0, 0, 5));
  frames(1);
  hit->playerShield = true;
  hit->powerBoost = true;
  bomb->bombActivate = true;
  // Ten frames for the countdown and two more for the blast to meet the vessels and the world to
  // drop them.
  frames(12);
  ASSERT_TRUE(blastEntity->activeSelf());
  // Looked up by name because the pointers to destroyed vessels must no longer be followed.
  EXPECT_EQ(world.find("Player"), nullptr);
  EXPECT_EQ(world.find("Enemy1"), nullptr);
  EXPECT_EQ(world.find("Enemy2"), nullptr);
  (void)e1;
  (void)e2;
  // 2.5 s and then 1.0 s more put the three-second report between the two checks.
  seconds(2.5f);
  EXPECT_EQ(gm.count(), before);
  EXPECT_FALSE(gm.fail);
  seconds(1.0f);
  EXPECT_EQ(gm.count(), before - 2) << "one kill per enemy";
  EXPECT_TRUE(gm.fail) << "one loss for the player";
}

TEST_F(BombTest, NothingHappensAfterTheBlastHasGone) {
  bomb->bombActivate = true;
  frames(10);
  ASSERT_TRUE(blastEntity->activeSelf());
  // 4.9 s and then 0.2 s more bracket the blast's five-second life.
  seconds(4.9f);
  EXPECT_TRUE(blastEntity->activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(blastEntity->activeSelf()) << "5 seconds after it appeared";
  Entity* late = vessel("LateEnemy", "EnemyCollider", 100, vec3(0));
  frames(10);
  EXPECT_NE(world.find("LateEnemy"), nullptr);
  EXPECT_EQ(bar(late).GetValue(), 100);
}
