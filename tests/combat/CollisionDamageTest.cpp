#include <span>

#include "CombatFixture.h"
#include "game/combat/BombBlast.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/EnemyCollision.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/PlayerCollision.h"

using namespace iw;
using namespace iw::test;

namespace {

// Expected damage for one contact speed. There is no column for a shielded player, because that
// damage is 0 at every speed tested.
struct DamageRow {
  float speed;
  // In the table, plain enemy damage equals the speed below 60 and is 5 less from there: 59 gives
  // 59, 60 gives 55. Boosted, it is doubled and from 20 on loses 10: 19 gives 38, 20 gives 30. The
  // player takes a third, rounded down, up to 179 (59), but 40 at 180.
  int32_t toEnemy, toEnemyBoosted, toPlayer;
};
// The damage table, plus fractional speeds that must truncate toward zero.
const DamageRow kRows[] = {
    {0, 0, 0, 0},          {2, 2, 4, 0},           {19, 19, 38, 6},       {20, 20, 30, 6},
    {59, 59, 108, 19},     {60, 55, 110, 20},      {179, 174, 348, 59},   {180, 175, 350, 40},
    {59.9f, 59, 108, 19},  {19.99f, 19, 38, 6},    {179.9f, 174, 348, 59}, {0.7f, 0, 0, 0},
};

// Fills in just the partner and the relative velocity; the speed is the length of that vector,
// here along z.
Contact contactWith(Entity* partner, float speed) {
  Contact c;
  c.partner = partner;
  c.relativeVelocity = vec3(0, 0, -speed);
  return c;
}

class CollisionDamageTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    level();
    player = vessel("Player", "Player", 100);
    hit = player->addComponent<DoublePowerHit>();
    ram = player->addComponent<EnemyCollision>();
    // The enemy's collider entity carries its bar; the handler sits on the vessel above it.
    enemy = world.createEntity("Enemy");
    // Kept 20 units from the player so that the two do not collide by themselves and damage comes
    // from the direct handler calls.
    enemy->setPosition(vec3(0, 0, 20));
    enemyCollider = world.createEntity("Hull", enemy);
    enemyCollider->tag = "EnemyCollider";
    enemyBar = enemyCollider->addComponent<HealthBar>();
    taken = enemy->addComponent<PlayerCollision>();
    frames(1);
  }
  Entity* player = nullptr;
  DoublePowerHit* hit = nullptr;
  EnemyCollision* ram = nullptr;
  Entity* enemy = nullptr;
  Entity* enemyCollider = nullptr;
  HealthBar* enemyBar = nullptr;
  PlayerCollision* taken = nullptr;
};

}  // namespace

TEST(CollisionDamage, FormulasFollowTheTable) {
  for (const DamageRow& r : kRows) {
    SCOPED_TRACE(r.speed);
    const int32_t s = contactSpeed(r.speed);
    EXPECT_EQ(enemyRamDamage(s, false), r.toEnemy);
    EXPECT_EQ(enemyRamDamage(s, true), r.toEnemyBoosted);
    EXPECT_EQ(playerRamDamage(s, false), r.toPlayer);
    EXPECT_EQ(playerRamDamage(s, true), 0);
  }
  EXPECT_EQ(contactSpeed(-1.0f), 0);
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast.
  EXPECT_EQ(contactSpeed(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(contactSpeed(1e12f), std::numeric_limits<int32_t>::max()) << "no overflow on absurd speeds";
  // Doubling the largest int32_t would overflow, and a wrapped result could come out negative and
  // heal the enemy.
  EXPECT_GT(enemyRamDamage(std::numeric_limits<int32_t>::max(), true), 0);
}

TEST_F(CollisionDamageTest, HandlersApplyTheTableWithAndWithoutBoostAndShield) {
  enemyBar->maxValue = 1000;
  bar(player).maxValue = 1000;
  for (const bool flags : {false, true}) {
    hit->powerBoost = flags;
    hit->playerShield = flags;
    for (const DamageRow& r : kRows) {
      SCOPED_TRACE(testing::Message() << "speed " << r.speed << (flags ? " boosted and shielded" : ""));
      seconds(0.6f);  // each row its own ram, not a bounce of the one before
      enemyBar->SetValue(1000);
      bar(player).SetValue(1000);
      ram->onContactEnter(contactWith(enemyCollider, r.speed));
      taken->onContactEnter(contactWith(player, r.speed));
      EXPECT_EQ(enemyBar->GetValue(), 1000 - (flags ? r.toEnemyBoosted : r.toEnemy));
      EXPECT_EQ(bar(player).GetValue(), 1000 - (flags ? 0 : r.toPlayer));
    }
  }
}

// A hull that strikes another bounces off and touches it again within a few frames: that is one
// ram, which deals its strongest contact's damage once. A ram a second later is a new one.
TEST_F(CollisionDamageTest, ABouncingRamIsOneHitAndTheNextRamIsAnother) {
  auto* fx = world.createEntity("Fx")->addComponent<HitFeedback>();
  Entity* second = vessel("Second", "EnemyCollider", 100, vec3(0, 0, -20));
  struct Touch {
    float after;  // seconds since the previous contact
    float speed;
  };
  // Struck at 30, bounced at 12, then pressed back in at 36 (the ram's strongest), scraping at 8.
  const Touch ram1[] = {{0, 30}, {0.04f, 12}, {0.1f, 36}, {0.3f, 8}};
  auto play = [&](std::span<const Touch> touches) {
    for (const Touch& t : touches) {
      seconds(t.after);
      ram->onContactEnter(contactWith(enemyCollider, t.speed));
      taken->onContactEnter(contactWith(player, t.speed));
    }
  };
  play(std::span(ram1).first(1));
  const int32_t bursts = fx->bursts();
  play(std::span(ram1).subspan(1));
  EXPECT_EQ(enemyBar->GetValue(), 100 - 36) << "the strongest contact's damage, once";
  EXPECT_EQ(bar(player).GetValue(), 100 - 12) << "36 / 3, once";
  ASSERT_EQ(fx->numbers().size(), 2u) << "one number for each side";
  EXPECT_EQ(fx->numbers()[0].value, 36);
  EXPECT_EQ(fx->numbers()[1].value, 12);
  EXPECT_EQ(fx->bursts(), bursts) << "no second burst of sparks for a bounce";

  // Another enemy struck inside that ram's time is a ram of its own.
  ram->onContactEnter(contactWith(second, 20));
  EXPECT_EQ(bar(second).GetValue(), 100 - 20);

  // A second after the last touch: a new ram, with its full damage.
  const Touch ram2[] = {{1.0f, 30}, {0.02f, 30}};
  play(ram2);
  EXPECT_EQ(enemyBar->GetValue(), 100 - 36 - 30);
  EXPECT_EQ(bar(player).GetValue(), 100 - 12 - 10);
}

TEST_F(CollisionDamageTest, OtherTagsAreIgnored) {
  Entity* crate = vessel("Crate", "", 100, vec3(10, 0, 0));
  Entity* other = world.createEntity("OtherEnemy");
  other->tag = "EnemyCollider";
  auto* otherBar = other->addComponent<HealthBar>();
  // Enemy against enemy: the enemy's handler only hurts the player.
  taken->onContactEnter(contactWith(other, 50));
  // The player against an untagged object, and a contact reported without a partner.
  ram->onContactEnter(contactWith(crate, 50));
  ram->onContactEnter(Contact{});
  taken->onContactEnter(contactWith(crate, 50));
  // At speed 50 a contact accepted by mistake would cost 50 health, or 16 for the player, so
  // untouched bars prove it was ignored.
  EXPECT_EQ(otherBar->GetValue(), 100);
  EXPECT_EQ(bar(crate).GetValue(), 100);
  EXPECT_EQ(bar(player).GetValue(), 100);
}

TEST_F(CollisionDamageTest, AHitThatLeavesExactlyZeroKillsAndTheKillArrivesThreeSecondsLater) {
  GameManager& gm = level();
  const int32_t before = gm.count();
  enemyBar->SetValue(30);
  // 30.5 truncates to 30, exactly the health that is left.
  ram->onContactEnter(contactWith(enemyCollider, 30.5f));
  EXPECT_EQ(enemyBar->GetValue(), 0);
  EXPECT_TRUE(enemyBar->dead());
  EXPECT_FALSE(enemyCollider->activeSelf()) << "the collider goes at once";
  EXPECT_TRUE(ram->isInvoking("Ondestroy"));
  // The collider is switched off at once but its entity lives until the frame ends; enemyCollider
  // and enemyBar must not be used after this.
  frames(1);
  EXPECT_EQ(world.find("Enemy/Hull"), nullptr) << "death removes the bar's entity at the end of the frame";

  // Together with the 0.2 s after the pause this brackets the three-second delay; the paused
  // frames in between must add nothing to it.
  seconds(2.9f);
  EXPECT_EQ(gm.count(), before);
  // Paused: the report waits.
  world.setTimeScale(0);
  frames(200);
  EXPECT_EQ(gm.count(), before);
  world.setTimeScale(1);
  seconds(0.2f);
  EXPECT_EQ(gm.count(), before - 1);
  EXPECT_EQ(ram->pendingReports(), 0u);
}

TEST_F(CollisionDamageTest, TheLossArrivesTwoSecondsLaterEvenWhenTheEnemyIsGoneByThen) {
  GameManager& gm = level();
  bar(player).SetValue(10);
  taken->onContactEnter(contactWith(player, 30));  // 10 damage: exactly 0
  EXPECT_TRUE(bar(player).dead());
  EXPECT_TRUE(taken->isInvoking("Ondestroy"));
  // The enemy that dealt the blow is wrecked in the same moment.
  world.destroy(enemy);
  seconds(1.9f);
  EXPECT_FALSE(gm.fail);
  world.setTimeScale(0);
  frames(100);
  EXPECT_FALSE(gm.fail) << "held back while paused";
  world.setTimeScale(1);
  seconds(0.2f);
  EXPECT_TRUE(gm.fail) << "the relay delivered the loss";
}

TEST_F(CollisionDamageTest, TheLossArrivesFromTheEnemyItselfWhenItSurvives) {
  GameManager& gm = level();
  bar(player).SetValue(1);
  // 90 / 3 = 30 damage against 1 health: overshooting zero kills just as landing on it does.
  taken->onContactEnter(contactWith(player, 90));
  seconds(1.96f);
  EXPECT_FALSE(gm.fail);
  seconds(0.06f);
  EXPECT_TRUE(gm.fail);
  EXPECT_EQ(taken->pendingReports(), 0u);
}

TEST_F(CollisionDamageTest, OneVesselIsReportedOnce) {
  GameManager& gm = level();
  const int32_t before = gm.count();
  enemyBar->SetValue(10);
  // Two of the player's colliders touch the wreck in one step...
  ram->onContactEnter(contactWith(enemyCollider, 40));
  // The first contact already took the last 10 health, so this one meets a dead bar and must not
  // queue a second report.
  ram->onContactEnter(contactWith(enemyCollider, 40));
  EXPECT_EQ(ram->pendingReports(), 1u);
  // ...and a bomb goes off under it in the same moment.
  Entity* blast = trigger("Blast", "", vec3(0), vec3(1));
  auto* bb = blast->addComponent<BombBlast>();
  Collider* hull = enemyCollider->addComponent<BoxCollider>();
  // The blast is handed the wreck's collider directly; since its death is already reported, no
  // timer may start here.
  bb->onTriggerEnter(*hull);
  EXPECT_FALSE(bb->isInvoking("OnEnemyDestroy"));
  // Longer than the three-second delay, so a duplicate report would have arrived and lowered the
  // count by 2.
  seconds(3.5f);
  EXPECT_EQ(gm.count(), before - 1);
}

// A real contact: the boosted player drives into an enemy at 30 units per second.
TEST_F(CollisionDamageTest, ARealRamDamagesBothSidesByTheContactSpeed) {
  Entity* target = vessel("Target", "EnemyCollider", 100, vec3(0, 0, 6));
  target->addComponent<PlayerCollision>();
  hit->powerBoost = true;
  player->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 30));
  // Ends on the frame the first damage lands, so later contacts cannot add to it; 50 frames cap
  // the wait if the two never meet.
  for (int i = 0; i < 50 && bar(target).GetValue() == 100; ++i) frames(1);
  EXPECT_EQ(bar(target).GetValue(), 100 - 50) << "boosted: 2 x 30 - 10";
  EXPECT_EQ(bar(player).GetValue(), 100 - 10) << "30 / 3";
}

// One real contact with a fatal blow: the wreck still deals its own damage, whichever side
// the physics hears first (the colliders' creation order decides that).
struct FatalRamCase {
  bool playerFirst;
  int32_t playerHealth;
};
class FatalRamTest : public CombatTest, public ::testing::WithParamInterface<FatalRamCase> {};

TEST_P(FatalRamTest, TheBlowThatKillsStillHurtsThePlayer) {
  const FatalRamCase p = GetParam();
  GameManager& gm = level();
  const int32_t before = gm.count();
  Entity* player = nullptr;
  Entity* enemy = nullptr;
  auto makePlayer = [&] {
    player = vessel("Player", "Player", p.playerHealth);
    player->addComponent<DoublePowerHit>();
    player->addComponent<EnemyCollision>();
  };
  auto makeEnemy = [&] {
    // The scenes' enemies: collider, bar and handler all on the root.
    enemy = vessel("Enemy", "EnemyCollider", 10, vec3(0, 0, 6));
    enemy->addComponent<PlayerCollision>();
  };
  if (p.playerFirst) makePlayer(), makeEnemy();
  else makeEnemy(), makePlayer();
  HealthBar* playerBar = &bar(player);
  Ref<Entity> wreck(enemy);
  player->getComponent<Rigidbody>()->setVelocity(vec3(0, 0, 22));
  for (int i = 0; i < 50 && wreck && wreck->activeSelf(); ++i) frames(1);
  ASSERT_TRUE(!wreck || !wreck->activeSelf()) << "the ram killed the enemy";

  if (p.playerHealth > 7) {
    EXPECT_EQ(playerBar->GetValue(), p.playerHealth - 7) << "22 / 3";
    seconds(3.1f);
    EXPECT_EQ(gm.count(), before - 1);
    EXPECT_FALSE(gm.fail);
  } else {
    // Both die: the loss (2 s) comes before the kill (3 s) and ends the level.
    seconds(2.1f);
    EXPECT_TRUE(gm.fail);
    EXPECT_FALSE(gm.success);
    EXPECT_EQ(gm.count(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(BothOrders, FatalRamTest,
                         ::testing::Values(FatalRamCase{true, 100}, FatalRamCase{false, 100}, FatalRamCase{true, 2},
                                           FatalRamCase{false, 2}),
                         [](const auto& info) {
                           return std::string(info.param.playerFirst ? "PlayerHeardFirst" : "EnemyHeardFirst") +
                                  (info.param.playerHealth > 7 ? "PlayerSurvives" : "BothDie");
                         });
