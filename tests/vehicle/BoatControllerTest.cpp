/*
 * Runs a BoatController in a stepped physics world and checks how it floats, drives, steers,
 * rights itself, reports impacts and limits its input. Each case places boats with boat(), or by
 * hand where no body is wanted, moves simulated time on with run() and then reads the entity and
 * the controller. The callback given to run() fires before each 0.02 s step, so a value sampled
 * there is the state the previous step left. Driving cases set the input again on every frame.
 */
#include "BoatFixture.h"

using namespace iw;
using namespace iw::test;

namespace {

using BoatControllerTest = BoatWorld;

TEST_F(BoatControllerTest, DroppedOnCalmWaterSettlesAtItsWaterlineAndStays) {
  BoatController* b = boat({0, 2.5f, 0}, {4, 30, -6});
  Entity& e = b->entity();
  run(8);
  EXPECT_NEAR(e.position().y, 0.0f, 0.05f);
  EXPECT_GT(e.up().y, 0.995f);
  // Starting from inverted extremes lets the first sample replace both.
  float lo = 1e9f, hi = -1e9f;
  run(3, [&] {
    lo = std::min(lo, e.position().y);
    hi = std::max(hi, e.position().y);
  });
  EXPECT_LT(hi - lo, 0.02f) << "it stays at rest";
  EXPECT_LT(glm::length(b->velocity()), 0.05f);
  EXPECT_NEAR(std::abs(e.position().x) + std::abs(e.position().z), 0.0f, 0.2f) << "no drift on calm water";
}

TEST_F(BoatControllerTest, WaterlineFollowsTheDraft) {
  // The waterline sits where the buoyancy points are `draft` deep: with the default points at
  // -draft, that is the entity's own y = 0 whatever the draft or the mass.
  for (float draft : {0.15f, 0.35f, 0.6f}) {
    // The draft goes in through the callback, which runs while the entity is still inactive, so it
    // is set before the boat wakes. The three boats stand at x 6, 14 and 24, clear of each other
    // at a width of 2.
    BoatController* b = boat({draft * 40, 1, 0}, vec3(0), "Boat", [&](BoatController& c) { c.draft = draft; });
    // Mass varies together with draft: 450, 1050 and 1800 kg.
    b->body()->setMass(draft * 3000);
    // Stops the test here if the count is wrong, so front() is not read from an empty list.
    ASSERT_EQ(b->points().size(), 8u);
    EXPECT_NEAR(b->points().front().y, -draft, 1e-6f);
  }
  run(10);
  for (BoatController* c : world->findComponents<BoatController>())
    EXPECT_NEAR(c->entity().position().y, 0.0f, 0.05f) << "draft " << c->draft;
}

TEST_F(BoatControllerTest, RidesTheSwell) {
  SwellWater sea(*world);
  WaterSurface::add(&sea);
  BoatController* b = boat({0, 0.5f, 0});
  Entity& e = b->entity();
  run(6);
  float worst = 0, lo = 1e9f, hi = -1e9f;
  // The longer wave passes a fixed point every 40 / 6 = 6.7 s, so 8 s covers a full rise and fall.
  run(8, [&] {
    const float err = std::abs(e.position().y - sea.heightAt(e.position()));
    worst = std::max(worst, err);
    lo = std::min(lo, e.position().y);
    hi = std::max(hi, e.position().y);
  });
  // The sea is a local object, so it has to be unregistered before it goes out of scope.
  WaterSurface::remove(&sea);
  EXPECT_LT(worst, 0.35f) << "the boat follows the surface";
  EXPECT_GT(hi - lo, 0.8f) << "it goes up and down with the waves";
  EXPECT_GT(e.up().y, 0.9f);
}

TEST_F(BoatControllerTest, FullThrottleReachesTopSpeed) {
  struct Case { float top, accel; };
  for (const Case c : {Case{20, 8}, Case{36, 14}, Case{55, 20}}) {
    BoatController* b = boat({0, 0, 0});
    b->topSpeed = c.top;
    b->acceleration = c.accel;
    run(1);
    float peak = 0;
    // Time to reach the top speed at full acceleration, with 30 percent and 3 s to spare: 20 / 8 *
    // 1.3 + 3 = 6.25 s.
    run(c.top / c.accel * 1.3f + 3, [&] {
      b->setInput(1, 0);
      peak = std::max(peak, b->forwardSpeed());
    });
    EXPECT_NEAR(b->forwardSpeed(), c.top, c.top * 0.05f) << "top " << c.top;
    EXPECT_LT(peak, c.top * 1.05f);
    EXPECT_GT(b->entity().position().z, c.top) << "it went forward";
    // The next boat starts at the same spot, so this one has to be gone first.
    world->destroyImmediate(&b->entity());
  }
}

TEST_F(BoatControllerTest, BoostGoesFasterUntilTheTankIsEmpty) {
  BoatController* b = boat({0, 0, 0});
  b->topSpeed = 30;
  b->nitroCapacity = 3;
  // Without recharge, the tank has no refill to hide whether 3.5 s of held boost empties it.
  b->nitroRecharge = 0;
  run(4, [&] { b->setInput(1, 0); });
  const float cruise = b->forwardSpeed();
  float peak = 0;
  run(2.5f, [&] {
    b->setInput(1, 0, true);
    peak = std::max(peak, b->forwardSpeed());
  });
  EXPECT_GT(peak, cruise * 1.3f);
  run(1, [&] { b->setInput(1, 0, true); });
  // Exact equality: the tank has to stop at zero and not run below it.
  EXPECT_EQ(b->nitro(), 0.0f);
  EXPECT_FALSE(b->boosting());
  run(4, [&] { b->setInput(1, 0, true); });
  EXPECT_NEAR(b->forwardSpeed(), 30, 2.5f) << "back to cruising once the tank is dry";
}

TEST_F(BoatControllerTest, SteeringTurnsBothWays) {
  for (float steer : {1.0f, -1.0f}) {
    BoatController* b = boat({steer * 200, 0, 0});
    Entity& e = b->entity();
    run(1);
    run(3, [&] { b->setInput(1, 0); });
    const float before = yawOf(e);
    run(1.5f, [&] { b->setInput(1, steer); });
    const float turned = deltaAngle(before, yawOf(e));
    // Multiplying by steer gives both directions the same bounds: a yaw change of -90 with steer
    // -1 becomes 90.
    EXPECT_GT(turned * steer, 60.0f) << "steer " << steer;
    EXPECT_LT(turned * steer, 180.0f);
    EXPECT_GT(e.up().y, 0.9f) << "it turns without tipping over";
    world->destroyImmediate(&e);
  }
}

TEST_F(BoatControllerTest, ReverseBacksUp) {
  BoatController* b = boat({0, 0, 0});
  run(1);
  run(4, [&] { b->setInput(-1, 0); });
  EXPECT_LT(b->forwardSpeed(), -b->reverseSpeed * 0.9f);
  EXPECT_LT(b->entity().position().z, -10);
}

TEST_F(BoatControllerTest, NoThrustWithTheSternOutOfTheWater) {
  BoatController* b = boat({0, 6, 0});
  // With gravity off the boat hangs at y 6, so a velocity above the limit would point to thrust.
  b->body()->setUseGravity(false);
  run(2, [&] { b->setInput(1, 0); });
  EXPECT_FALSE(b->sternInWater());
  EXPECT_LT(glm::length(b->velocity()), 0.01f);
}

TEST_F(BoatControllerTest, CapsizedBoatRightsItself) {
  BoatController* b = boat({0, 0.5f, 0}, {0, 0, 170});
  run(12);
  EXPECT_GT(b->entity().up().y, 0.95f);
  EXPECT_NEAR(b->entity().position().y, 0.0f, 0.15f);
}

TEST_F(BoatControllerTest, LandsFromAJumpAndSettles) {
  BoatController* b = boat({0, 8, 0}, {-20, 0, 0});
  b->body()->setVelocity({0, 4, 25});
  run(10);
  EXPECT_NEAR(b->entity().position().y, 0.0f, 0.08f);
  EXPECT_GT(b->entity().up().y, 0.99f);
}

// The water holds a fast boat down on waves, but lets a ramp throw it.
TEST_F(BoatControllerTest, ARampStillThrowsTheBoat) {
  Entity* ramp = world->createEntity("Ramp");
  ramp->setPosition({0, 0.6f, 40});
  ramp->setEulerAngles({-15, 0, 0});  // rises toward +z, its low end under the water
  // Half of the 14 length at 15 degrees is about 1.8 of height, so the middle of the slab runs
  // from y -1.2 near z 33 to y 2.4 near z 47.
  ramp->addComponent<BoxCollider>()->setSize({8, 0.5f, 14});
  BoatController* b = boat({0, 0, 0});
  float highest = -10;
  bool launched = false;
  run(6, [&] {
    b->setInput(1, 0);
    highest = std::max(highest, b->entity().position().y);
    // Latched over the frames, so a launch that is over by the last one still counts.
    launched |= b->launched();
  });
  EXPECT_TRUE(launched);
  EXPECT_GT(highest, 4.6f);  // held down by the water it tops out near 3.9
  EXPECT_GT(b->entity().position().z, 70.0f) << "flew on past the ramp";
  EXPECT_GT(b->entity().up().y, 0.9f) << "and came down on its keel";
}

TEST_F(BoatControllerTest, RamReportsTheImpact) {
  BoatController* a = boat({0, 0, 0}, vec3(0), "Rammer");
  // Turned 90 degrees, the target lies broadside across the rammer's path.
  BoatController* t = boat({0, 0, 60}, {0, 90, 0}, "Target");
  run(1);
  run(5, [&] { a->setInput(1, 0, true); });
  EXPECT_GE(t->impactCount(), 1);
  EXPECT_GT(t->lastImpactSpeed(), 20.0f);
}

TEST_F(BoatControllerTest, InputsAreClampedAndNanSafe) {
  BoatController* b = boat({0, 0, 0});
  b->setInput(3, -7, true);
  EXPECT_EQ(b->throttle, 1);
  EXPECT_EQ(b->steering, -1);
  // NaN fails ordered comparisons, so std::clamp would hand it straight back; it has to come out
  // as zero.
  b->setInput(std::nanf(""), std::nanf(""));
  EXPECT_EQ(b->throttle, 0);
  EXPECT_EQ(b->steering, 0);
}

TEST_F(BoatControllerTest, WithoutARigidbodyItWarnsAndDoesNothing) {
  // Built by hand because boat() adds a Rigidbody each time.
  Entity* e = world->createEntity("Raft");
  auto* c = e->addComponent<BoatController>();
  c->setInput(1, 1);
  run(0.5f);
  EXPECT_EQ(c->body(), nullptr);
  EXPECT_EQ(c->speed(), 0.0f);
}

}  // namespace
