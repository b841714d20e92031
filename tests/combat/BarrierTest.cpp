#include "CombatFixture.h"
#include "game/combat/MyBarrierEffecter.h"

using namespace iw;
using namespace iw::test;

namespace {

void expectNear(vec3 a, vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class BarrierTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    zoneEntity = trigger("Barrier", "", vec3(0), vec3(20, 10, 20));
    zone = zoneEntity->addComponent<MyBarrierEffecter>();
    boat = vessel("Boat", "Player", 100, vec3(0));
    boat->setEulerAngles(vec3(0, 90, 0));  // facing world +x; its right is world -z
    body = boat->getComponent<Rigidbody>();
    frames(1);
    body->setVelocity(vec3(0));
    body->setAngularVelocity(vec3(0));
  }
  // The velocity one physics step of pushing gives a boat at rest. Stay hooks run after a step,
  // so a push made in one frame moves the body in the next one's step.
  vec3 pushOnce() {
    frames(1);
    body->setVelocity(vec3(0));
    body->setAngularVelocity(vec3(0));
    frames(1);
    return body->velocity();
  }
  Entity* zoneEntity = nullptr;
  MyBarrierEffecter* zone = nullptr;
  Entity* boat = nullptr;
  Rigidbody* body = nullptr;
};

}  // namespace

TEST(BarrierDirections, EighteenSettings) {
  World world;
  Entity* body = world.createEntity("Body");
  body->setEulerAngles(vec3(0, 90, 0));  // right (0,0,-1), up (0,1,0), forward (1,0,0)
  Entity* ref = world.createEntity("Ref");
  ref->setEulerAngles(vec3(90, 0, 0));  // right (1,0,0), up (0,0,1), forward (0,-1,0)
  const vec3 expected[18] = {
      {1, 0, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, -1}, {0, 1, 0}, {0, -1, 0},  // fixed axes
      {0, 0, -1}, {0, 0, 1},  {1, 0, 0},  {-1, 0, 0}, {0, 1, 0}, {0, -1, 0},  // the body's
      {1, 0, 0},  {-1, 0, 0}, {0, -1, 0}, {0, 1, 0},  {0, 0, 1}, {0, 0, -1},  // the reference's
  };
  for (int v = 0; v < 18; ++v) {
    SCOPED_TRACE(v);
    vec3 d;
    ASSERT_TRUE(MyBarrierEffecter::direction(CollisionSide(v), *body, ref, d));
    expectNear(d, expected[v]);
    if (v >= 12) {
      EXPECT_FALSE(MyBarrierEffecter::direction(CollisionSide(v), *body, nullptr, d)) << "no Ref";
    }
  }
  vec3 d;
  EXPECT_FALSE(MyBarrierEffecter::direction(CollisionSide(18), *body, ref, d));
}

TEST_F(BarrierTest, GlobalForwardPushesTowardTheBoatsOwnFront) {
  zone->collisionSide = CollisionSide::GlobalForward;
  EXPECT_EQ(zone->pushForce(), 50.0f);
  expectNear(pushOnce(), vec3(50 * 0.02f, 0, 0), 1e-3f);
  EXPECT_EQ(zone->playerRigid.get(), body);
}

TEST_F(BarrierTest, TheWorldAxisOfLocalSettingsIsReadAgainInTheBoatsFrame) {
  // The boat's forward is world +x; read in its own frame, +x is its right: world -z.
  zone->collisionSide = CollisionSide::LocalForward;
  expectNear(pushOnce(), vec3(0, 0, -1), 1e-3f);
  zone->collisionSide = CollisionSide::GlobalLeft;
  expectNear(pushOnce(), vec3(0, 0, -1), 1e-3f);
}

TEST_F(BarrierTest, MassDoesNotMatterAndLeavingStopsThePush) {
  zone->collisionSide = CollisionSide::GlobalUp;
  body->setMass(25);
  expectNear(pushOnce(), vec3(0, 1, 0), 1e-3f);
  boat->setPosition(vec3(0, 0, 40));
  frames(1);
  expectNear(pushOnce(), vec3(0), 1e-4f);
}

TEST_F(BarrierTest, RefSettingsWithoutRefDoNothing) {
  for (int v = 12; v < 18; ++v) {
    zone->collisionSide = CollisionSide(v);
    expectNear(pushOnce(), vec3(0));
  }
  zone->Ref = world.createEntity("Marker");
  zone->collisionSide = CollisionSide::RefForward;  // world +z, read in the boat's frame: its front
  expectNear(pushOnce(), vec3(1, 0, 0), 1e-3f);
}

TEST_F(BarrierTest, OnlyPlayerCollidersArePushedOncePerColliderPerStep) {
  zone->collisionSide = CollisionSide::GlobalForward;
  Entity* nose = world.createEntity("Nose", boat);
  nose->tag = "Player";
  nose->setLocalPosition(vec3(0, 0, 1));
  nose->addComponent<BoxCollider>()->setSize(vec3(0.5f));
  Entity* stern = world.createEntity("Stern", boat);  // untagged: no push of its own
  stern->setLocalPosition(vec3(0, 0, -1));
  stern->addComponent<BoxCollider>()->setSize(vec3(0.5f));
  frames(1);
  expectNear(pushOnce(), vec3(2 * 50 * 0.02f, 0, 0), 1e-3f);

  Entity* enemy = vessel("Enemy", "EnemyCollider", 100, vec3(5, 0, 5));
  frames(1);
  enemy->getComponent<Rigidbody>()->setVelocity(vec3(0));
  frames(1);
  expectNear(enemy->getComponent<Rigidbody>()->velocity(), vec3(0));
}
