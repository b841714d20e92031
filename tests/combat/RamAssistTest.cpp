// The nudge of the wheel towards an enemy close ahead: it helps a ram that was lined up by eye,
// and never fights the player's own steering.
#include "game/GameTypes.h"
#include "game/combat/RamAssist.h"
#include "tests/vehicle/BoatFixture.h"

using namespace iw;
using namespace iw::test;

namespace {

// Each test drives a lone player boat by hand. SetUp registers the types before it adds the
// component under test, and no world frame is stepped in these tests: steeredWith calls lateUpdate
// itself.
class Assist : public BoatWorld {
 protected:
  void SetUp() override {
    BoatWorld::SetUp();
    registerAllTypes();
    BoatController* b = boat({0, 0, 0}, vec3(0), "Player");
    b->entity().tag = "Player";
    player = b;
    assist = b->entity().addComponent<RamAssist>();
  }
  // The tag is the only thing that marks this entity as an enemy here; it has no boat or driver.
  Entity* enemyAt(vec3 p) {
    Entity* e = world->createEntity("Enemy");
    e->tag = "EnemyCollider";
    e->setPosition(p);
    return e;
  }
  // One frame with the player holding `steer` at full throttle and moving at `speed`.
  float steeredWith(float steer, float speed = 20) {
    // The velocity is set straight along the bow, so the speed is exact and needs no physics step.
    player->entity().getComponent<Rigidbody>()->setVelocity(player->entity().forward() * speed);
    player->setInput(1, steer);
    // This has to follow setInput, which would otherwise overwrite the nudge; the returned value
    // is what the late step left of the player's own steering.
    assist->lateUpdate();
    return player->steering;
  }
  BoatController* player = nullptr;
  RamAssist* assist = nullptr;
};

TEST_F(Assist, NudgesTowardsAnEnemyAheadAndOnlyThere) {
  // Offsets are built from the boat's own axes. The first case lies 30 ahead and 6 to the right,
  // about 11 degrees off the bow.
  const vec3 fwd = player->entity().forward(), right = player->entity().right();
  struct Case {
    const char* what;
    vec3 at;
    float expectSign;  // +1 right, -1 left, 0 untouched
  } cases[] = {
      {"ahead to the right", fwd * 30.0f + right * 6.0f, 1},
      {"ahead to the left", fwd * 30.0f - right * 6.0f, -1},
      {"dead ahead", fwd * 30.0f, 0},
      {"beyond range", fwd * 80.0f + right * 10.0f, 0},
      {"abeam", right * 20.0f, 0},
      {"behind", -fwd * 20.0f + right * 3.0f, 0},
  };
  for (const Case& c : cases) {
    Entity* e = enemyAt(c.at);
    const float s = steeredWith(0);
    if (c.expectSign > 0) EXPECT_GT(s, 0.05f) << c.what;
    else if (c.expectSign < 0) EXPECT_LT(s, -0.05f) << c.what;
    else EXPECT_NEAR(s, 0.0f, 0.02f) << c.what;
    // Removed at once, so the next case sees its own enemy alone.
    world->destroyImmediate(e);
  }
}

TEST_F(Assist, ThePlayersOwnSteeringWins) {
  const vec3 fwd = player->entity().forward(), right = player->entity().right();
  enemyAt(fwd * 30.0f + right * 8.0f);
  // The enemy is to the right, and negative steering turns left.
  EXPECT_FLOAT_EQ(steeredWith(-0.6f), -0.6f) << "steering away: no nudge";
  EXPECT_FLOAT_EQ(steeredWith(1.0f), 1.0f) << "full rudder stays full rudder";
  EXPECT_NEAR(steeredWith(0, 2.0f), 0.0f, 1e-6f) << "no nudge while barely moving";
  assist->enabledByPlayer = false;
  EXPECT_FLOAT_EQ(steeredWith(0), 0.0f) << "switched off in the settings";
  assist->enabledByPlayer = true;
  // This comes last because the driver stays on the boat. The switch is back on by then, so only
  // the driver can explain the zero.
  player->entity().addComponent<ComputerDriver>();
  EXPECT_FLOAT_EQ(steeredWith(0), 0.0f) << "the autopilot drives on its own";
}

}  // namespace
