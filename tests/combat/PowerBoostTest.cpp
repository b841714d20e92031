/*
 * Pins down the timed power and shield periods, which last 1250 running frames while a HUD fill
 * shows the progress. SetUp builds a player with two children and hidden bars. Most tests hand a
 * distant pickup straight to onTriggerEnter and then count frames until the flag drops, which
 * fixes the starting frame exactly. The level's pause, fail and success flags must freeze that
 * count. Repair, the ImageHandler lookup and a pickup taken through physics are covered as well.
 */
#include "CombatFixture.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/ImageHandler.h"
#include "platform/ui/Graphic.h"

using namespace iw;
using namespace iw::test;

namespace {

class PowerBoostTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    player = vessel("Player", "Player", 100);
    world.createEntity("Engine", player);                         // child 0
    shieldVisual = world.createEntity("ShieldBubble", player);    // child 1: the shield visual
    shieldVisual->setActive(false);
    hit = player->addComponent<DoublePowerHit>();
    hud = world.createEntity("HUD");
    hit->powerBar = world.createEntity("PowerBar", hud);
    hit->power = hit->powerBar->addComponent<ui::Image>();
    hit->shield = world.createEntity("ShieldBar", hud);
    hit->shieldBar = hit->shield->addComponent<ui::Image>();
    hit->power->fillAmount = 0;
    hit->shieldBar->fillAmount = 0;
    hit->powerBar->setActive(false);
    hit->shield->setActive(false);
    frames(1);
  }
  Collider& pickup(const std::string& tag) {
    // The pickup lies 50 units away, out of the player's reach, so only the test's own call can
    // take it.
    Entity* e = trigger(tag + "Pickup", tag, vec3(50, 0, 0), vec3(1));
    return *e->getComponent<Collider>();
  }
  // Frames until the flag drops (at most `limit`).
  int framesUntilOff(const bool& flag, int limit = 5000) {
    // The flag comes in by reference because frames() changes it; a copy would run on to the
    // limit. A flag that is already off gives 0, and one that never drops gives the limit, four
    // times a normal period.
    int n = 0;
    while (flag && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }
  Entity* player = nullptr;
  Entity* shieldVisual = nullptr;
  Entity* hud = nullptr;
  DoublePowerHit* hit = nullptr;
};

}  // namespace

TEST(PowerBoostFill, SingleSumsOfTheStepReachExactlyOneOnThe1250thStep) {
  ui::Clamped01 f = 0;
  // Float additions round at each step, so the sum could reach one a frame early or late. The
  // expected 1250 frames rest on it landing exactly here.
  for (int i = 1; i <= 1250; ++i) {
    f += DoublePowerHit::kFillStep;
    if (i < 1250) {
      ASSERT_LT(float(f), 1.0f) << "step " << i;
    }
  }
  EXPECT_EQ(float(f), 1.0f);
}

TEST_F(PowerBoostTest, BoostLasts1250FramesAndShowsItsBarFromTheNextFrame) {
  EXPECT_EQ(DoublePowerHit::instance, hit);
  Collider& p = pickup("PowerUp");
  hit->onTriggerEnter(p);
  EXPECT_TRUE(hit->powerBoost);
  EXPECT_FALSE(p.entity().activeSelf()) << "the pickup is taken";
  EXPECT_FALSE(hit->powerBar->activeSelf()) << "shown by the next frame step, not at pickup";
  frames(1);
  EXPECT_TRUE(hit->powerBar->activeSelf());
  EXPECT_FLOAT_EQ(hit->power->fillAmount, DoublePowerHit::kFillStep);
  // The frame run above counts as the first, so 1249 more remain.
  EXPECT_EQ(1 + framesUntilOff(hit->powerBoost), 1250);
  EXPECT_FALSE(hit->powerBar->activeSelf());
  EXPECT_EQ(float(hit->power->fillAmount), 0.0f);
}

TEST_F(PowerBoostTest, ASecondPickupRestartsThePeriod) {
  hit->onTriggerEnter(pickup("PowerUp"));
  frames(600);
  hit->onTriggerEnter(pickup("PowerUp"));
  EXPECT_EQ(float(hit->power->fillAmount), 0.0f);
  // A full 1250, not the 650 left of the first period.
  EXPECT_EQ(framesUntilOff(hit->powerBoost), 1250);

  hit->onTriggerEnter(pickup("Shield"));
  frames(700);
  hit->onTriggerEnter(pickup("Shield"));
  EXPECT_EQ(framesUntilOff(hit->playerShield), 1250);
}

TEST_F(PowerBoostTest, BoostAndShieldRunIndependently) {
  hit->onTriggerEnter(pickup("PowerUp"));
  frames(500);
  hit->onTriggerEnter(pickup("Shield"));
  EXPECT_TRUE(shieldVisual->activeSelf()) << "the shield visual shows at pickup";
  // The boost started 500 frames earlier, so 1250 - 500 = 750 remain. By then the shield has run
  // for 750 itself, leaving 500.
  EXPECT_EQ(framesUntilOff(hit->powerBoost), 750);
  EXPECT_TRUE(hit->playerShield);
  EXPECT_TRUE(hit->shield->activeSelf());
  EXPECT_EQ(framesUntilOff(hit->playerShield), 500);
  EXPECT_FALSE(shieldVisual->activeSelf());
  EXPECT_FALSE(hit->shield->activeSelf());
  EXPECT_EQ(float(hit->shieldBar->fillAmount), 0.0f);
}

TEST_F(PowerBoostTest, RepairAddsTwentyUpToTheMaximum) {
  struct Case {
    int32_t before, after;
  };
  // 50 + 20 = 70, while 90 + 20 = 110 is cut to the bar's maximum of 100.
  for (const Case c : {Case{50, 70}, Case{90, 100}, Case{100, 100}}) {
    bar(player).SetValue(c.before);
    Collider& p = pickup("BoostPower");
    hit->onTriggerEnter(p);
    EXPECT_EQ(bar(player).GetValue(), c.after);
    EXPECT_FALSE(p.entity().activeSelf());
    // A second collider of the vehicle reporting the same pickup gets nothing more.
    bar(player).SetValue(c.before);
    hit->onTriggerEnter(p);
    EXPECT_EQ(bar(player).GetValue(), c.before);
  }
  EXPECT_FALSE(hit->powerBoost);
  EXPECT_FALSE(hit->playerShield);
}

TEST_F(PowerBoostTest, AStrayFullFillIsResetAndHidesItsBar) {
  hit->power->fillAmount = 1;
  hit->powerBar->setActive(true);
  hit->shieldBar->fillAmount = 1;
  hit->shield->setActive(true);
  frames(1);
  EXPECT_EQ(float(hit->power->fillAmount), 0.0f);
  EXPECT_EQ(float(hit->shieldBar->fillAmount), 0.0f);
  EXPECT_FALSE(hit->powerBar->activeSelf());
  EXPECT_FALSE(hit->shield->activeSelf());
}

TEST_F(PowerBoostTest, BarsStandStillWhileTheLevelIsPausedFailedOrCompleted) {
  GameManager& gm = level();
  // level() loaded a scene: build the player again in it.
  SetUp();
  hit->onTriggerEnter(pickup("PowerUp"));
  frames(100);
  // Each flag is held alone for 2000 frames, longer than a whole period, so a count that kept
  // going would have ended. None of these frames count, which leaves 1250 - 100 = 1150.
  for (bool GameManager::*flag : {&GameManager::pause, &GameManager::fail, &GameManager::success}) {
    gm.*flag = true;
    frames(2000);
    EXPECT_TRUE(hit->powerBoost);
    gm.*flag = false;
  }
  EXPECT_EQ(framesUntilOff(hit->powerBoost), 1150);
}

TEST_F(PowerBoostTest, WithoutHudImagesThePeriodsStillEnd) {
  hit->power = nullptr;
  hit->shieldBar = nullptr;
  hit->onTriggerEnter(pickup("PowerUp"));
  hit->onTriggerEnter(pickup("Shield"));
  EXPECT_EQ(framesUntilOff(hit->powerBoost), 1250);
  EXPECT_FALSE(hit->playerShield);
}

TEST_F(PowerBoostTest, ImageHandlerFindsTheSceneHolderAndFollowsItsRemoval) {
  EXPECT_EQ(ImageHandler::instance.get(), nullptr);
  Entity* a = world.createEntity("HudA");
  auto* ha = a->addComponent<ImageHandler>();
  Entity* b = world.createEntity("HudB");
  auto* hb = b->addComponent<ImageHandler>();
  EXPECT_EQ(ImageHandler::instance.get(), ha);
  world.destroyImmediate(a);
  // No frame runs after the removal, so the lookup itself must move on to the remaining holder.
  EXPECT_EQ(ImageHandler::instance.get(), hb);
  b->setActive(false);
  EXPECT_EQ(ImageHandler::instance.get(), hb) << "the stored one is kept while it exists";
}

// Driving through a real pickup trigger.
TEST_F(PowerBoostTest, DrivingThroughAPickupTakesIt) {
  Entity* p = trigger("ShieldPickup", "Shield", vec3(0, 0, 5), vec3(2));
  player->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 10));
  // The player's front is at z = 2 and the pickup begins at z = 4. At 0.2 units a frame they meet
  // after about 10 frames, well within 40.
  frames(40);
  EXPECT_TRUE(hit->playerShield);
  EXPECT_FALSE(p->activeSelf());
}
