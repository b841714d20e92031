// The keyboard model of a person: it presses keys only, a reaction time after what it saw, and
// only goes for enemies it can see.
#include "../vehicle/BoatFixture.h"

#include "app/HumanDriver.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/DriveControls.h"

using namespace iw;
using namespace iw::test;

namespace {

class HumanDriverTest : public BoatWorld {
 protected:
  void SetUp() override {
    BoatWorld::SetUp();
    player = boat({0, 0, 0}, vec3(0), "Player");
    player->entity().tag = "Player";
    Entity* cam = world->createEntity("MainCamera", &player->entity());
    cam->tag = "MainCamera";
    cam->setLocalPosition({0, 4, -12});
    cam->addComponent<Camera>()->setAspect(16.0f / 9.0f);
    controls = world->createEntity("Controls")->addComponent<DriveControls>();
    controls->autoWire = false;
    enemy = world->createEntity("Enemy");
    enemy->tag = "EnemyCollider";
    human = std::make_unique<HumanDriver>(*world, 1);
  }
  void TearDown() override {
    human.reset();
    BoatWorld::TearDown();
  }
  // Frames of the game with the model at the keys; `each` sees the time before every frame.
  void play(float seconds, const std::function<void(float)>& each = {}) {
    run(seconds, [&] {
      human->beforeFrame();
      if (each) each(world->time().time);
    });
  }
  BoatController* player = nullptr;
  DriveControls* controls = nullptr;
  Entity* enemy = nullptr;
  std::unique_ptr<HumanDriver> human;
};

TEST_F(HumanDriverTest, TurnsForASeenEnemyAReactionTimeLaterThroughTheKeysOnly) {
  enemy->setPosition({25, 0, 60});  // ahead and to the right, on screen
  float firstRight = -1;
  play(1.0f, [&](float t) {
    if (firstRight < 0 && Input::getKey("D")) firstRight = t;
  });
  EXPECT_NEAR(firstRight, 0.25f, 0.05f);
  EXPECT_TRUE(Input::getKey("W"));
  EXPECT_FLOAT_EQ(player->throttle, controls->throttle()) << "the boat is driven by the drive controls";

  // Dead ahead it holds its course; when the enemy shows up on the left it swings left, a
  // reaction time after it does.
  run(3.0f, [&] {
    enemy->setPosition(player->entity().position() + player->entity().forward() * 80.0f);
    human->beforeFrame();
  });
  ASSERT_FALSE(Input::getKey("A"));
  ASSERT_FALSE(Input::getKey("D"));
  const vec3 f = player->entity().forward(), r = player->entity().right();
  enemy->setPosition(player->entity().position() + f * 60.0f - r * 25.0f);
  const float moved = world->time().time;
  float firstLeft = -1;
  play(1.0f, [&](float t) {
    if (firstLeft < 0 && Input::getKey("A")) firstLeft = t;
  });
  ASSERT_GT(firstLeft, 0);
  EXPECT_NEAR(firstLeft - moved, 0.25f, 0.05f);
}

TEST_F(HumanDriverTest, DoesNotGoForAnEnemyItCannotSee) {
  enemy->setPosition({-60, 0, -40});  // behind on the left: off screen, and there is no minimap
  bool left = false;
  play(4.0f, [&](float) { left |= Input::getKey("A"); });
  EXPECT_EQ(human->enemiesInSight(), 0);
  EXPECT_FALSE(left) << "it searches, it does not turn towards what it cannot know";
}

TEST_F(HumanDriverTest, BoostsOnlyWhenLinedUp) {
  enemy->setPosition({0, 0, 50});
  bool boostedOffLine = false, boosted = false;
  play(1.0f, [&](float) { boosted |= Input::getKey("Space"); });
  EXPECT_TRUE(boosted) << "dead ahead and close";
  enemy->setPosition(player->entity().position() + player->entity().forward() * 40.0f + player->entity().right() * 25.0f);
  play(0.3f);
  play(0.5f, [&](float) { boostedOffLine |= Input::getKey("Space"); });
  EXPECT_FALSE(boostedOffLine);
}

}  // namespace
