// A badly hit enemy runs from the player instead of sinking itself on a boat that never moves,
// and turns to fight only when the player comes after it.
#include "game/GameTypes.h"
#include "game/combat/WoundedRetreat.h"
#include "platform/healthbar/HealthBar.h"
#include "tests/vehicle/BoatFixture.h"

using namespace iw;
using namespace iw::test;

namespace {

class Retreat : public BoatWorld {
 protected:
  void SetUp() override {
    BoatWorld::SetUp();
    registerAllTypes();
  }
  // An enemy boat with a driver, a bar at `hp` of 100 and the retreat.
  WoundedRetreat* enemy(vec3 pos, int hp) {
    BoatController* b = boat(pos, vec3(0), "Enemy", [](BoatController& c) { c.topSpeed = 20; });
    Entity& e = b->entity();
    e.tag = "EnemyCollider";
    auto* ai = e.addComponent<ComputerDriver>();
    ai->seed = 3;
    ai->arenaRadius = 100;
    auto* bar = e.addComponent<HealthBar>();
    bar->maxValue = 100;
    bar->SetValue(hp);
    return e.addComponent<WoundedRetreat>();
  }
  BoatController* player(vec3 pos) {
    BoatController* p = boat(pos, vec3(0), "Player");
    p->entity().tag = "Player";
    return p;
  }
  static float flatDistance(const Entity& a, const Entity& b) {
    const vec3 d = a.position() - b.position();
    return std::hypot(d.x, d.z);
  }
};

TEST_F(Retreat, HealthyEnemyFightsWoundedOneRunsFromAStillPlayer) {
  BoatController* p = player({0, 0, 0});
  WoundedRetreat* healthy = enemy({40, 0, 0}, 100);
  WoundedRetreat* hurt = enemy({-40, 0, 0}, 30);
  auto* hurtBoat = hurt->entity().getComponent<BoatController>();
  const float top = hurtBoat->topSpeed;
  float nearest = 1e9f;
  run(20, [&] { nearest = std::min(nearest, flatDistance(hurt->entity(), p->entity())); });
  EXPECT_EQ(healthy->state(), WoundedRetreat::State::Fighting);
  EXPECT_EQ(hurt->state(), WoundedRetreat::State::Fleeing);
  EXPECT_LT(hurtBoat->topSpeed, top) << "a wounded boat is slower";
  EXPECT_GT(nearest, 30.0f) << "it never came back to ram a player at rest";
  EXPECT_GT(flatDistance(hurt->entity(), p->entity()), 40.0f) << "it keeps its distance";
  EXPECT_LE(glm::length(vec3(hurt->entity().position().x, 0, hurt->entity().position().z)), 110.0f)
      << "it runs inside the play area";
}

// Just after its ram, beside a still player who sits near the edge: there is no room to run
// far off on that side, so its way round passes the player, and it must pass wide.
TEST_F(Retreat, AWoundedBoatRunningPastAStillPlayerNearTheEdgeGivesItABerth) {
  struct Case {
    float fromCentre;  // the player's distance from the arena's centre
    vec3 heading;      // the wounded boat's, 8 m further out
  };
  const Case cases[] = {{55, {0, 0, 1}}, {70, {1, 0, 0}}, {70, {-1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromCentre << " m out, heading " << c.heading.x << "," << c.heading.z);
    TearDown();
    SetUp();
    BoatController* p = player({0, 0, c.fromCentre});
    WoundedRetreat* hurt = enemy({0, 0, c.fromCentre + 8}, 30);
    hurt->entity().lookAt(hurt->entity().position() + c.heading * 10.0f);
    // Once it has broken away, how near it comes again.
    float nearest = 1e9f;
    bool away = false;
    run(40, [&] {
      const float d = flatDistance(hurt->entity(), p->entity());
      away = away || d > 20;
      if (away) nearest = std::min(nearest, d);
    });
    EXPECT_TRUE(away);
    EXPECT_GT(nearest, 10.0f) << "it came back close enough to touch";
  }
}

TEST_F(Retreat, CorneredByAPlayerComingOnItTurnsAndRams) {
  BoatController* p = player({0, 0, 0});
  WoundedRetreat* hurt = enemy({0, 0, 30}, 30);
  auto* ai = hurt->entity().getComponent<ComputerDriver>();
  bool cornered = false;
  // The player drives straight at it, fast, each frame.
  run(10, [&] {
    p->throttle = 1;
    const vec3 to = hurt->entity().position() - p->entity().position();
    const vec3 step = glm::normalize(vec3(to.x, 0, to.z)) * 30.0f * kStep;
    p->entity().setPosition(p->entity().position() + step);
    p->entity().lookAt(hurt->entity().position());
    if (hurt->state() == WoundedRetreat::State::Cornered) {
      cornered = true;
      EXPECT_EQ(ai->target.get(), nullptr) << "back to hunting the player";
    }
  });
  EXPECT_TRUE(cornered);
}

}  // namespace
