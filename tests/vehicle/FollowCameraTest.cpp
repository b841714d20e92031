/*
 * Drives a real boat through a simulated world and measures where a follow camera ends up relative
 * to it: behind it in a turn, clear of a wall and of waves, even in motion at a low frame rate.
 * Each test builds its boats and cameras, steps the world, and compares entity positions or camera
 * state afterwards or on the way. Vehicle settings and registered water are shared beyond a single
 * test body, so tests that install a callback or a local water object take it out again.
 */
#include "BoatFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/DriveControls.h"
#include "platform/vehicle/FollowCamera.h"

#include <cmath>

using namespace iw;
using namespace iw::test;

namespace {

class FollowCameraTest : public BoatWorld {
 protected:
  // The target is set before configure runs, so a test can override it along with the tuning. The
  // world's entity holds the component; the returned pointer is only borrowed.
  FollowCamera* camera(BoatController* b, const std::function<void(FollowCamera&)>& configure = {}) {
    Entity* e = world->createEntity("Camera");
    auto* c = e->addComponent<FollowCamera>();
    c->target = &b->entity();
    if (configure) configure(*c);
    return c;
  }
  // How well the camera sits behind the boat: 1 straight behind, -1 in front.
  static float behind(const FollowCamera& c, const BoatController& b) {
    // The result is the cosine of the angle between the camera-to-boat line and the boat's
    // heading, with height flattened out so that looking down costs nothing. A camera at (0, 5,
    // -12) behind a boat at the origin facing +z gives 1; one level with its side gives 0.
    vec3 d = b.entity().position() - c.entity().position();
    vec3 f = b.entity().forward();
    d.y = f.y = 0;
    return glm::dot(glm::normalize(d), glm::normalize(f));
  }
};

TEST_F(FollowCameraTest, SwingsBehindTheBoatThroughATurn) {
  BoatController* b = boat({0, 0, 0});
  FollowCamera* c = camera(b);
  run(3, [&] { b->setInput(1, 0); });
  EXPECT_GT(behind(*c, *b), 0.99f);
  float worst = 1;
  run(3, [&] {
    b->setInput(1, 1);
    worst = std::min(worst, behind(*c, *b));
  });
  // A cosine of 0.5 is 60 degrees off the stern, the furthest the camera may lag at any moment of
  // the turn.
  EXPECT_GT(worst, 0.5f) << "keeps up with the turn, never left beside the boat";
  run(1.5f, [&] { b->setInput(1, 0); });
  EXPECT_GT(behind(*c, *b), 0.97f);
}

TEST_F(FollowCameraTest, StaysInFrontOfAWallBehindTheBoat) {
  Entity* wall = world->createEntity("Wall");
  wall->setPosition({0, 3, -6});
  wall->addComponent<BoxCollider>()->setSize({30, 8, 1});
  BoatController* b = boat({0, 0, 0});
  FollowCamera* c = camera(b);
  run(0.1f);
  for (int i = 0; i < 200; ++i) {
    world->step(kStep);
    const vec3 p = c->entity().position();
    ASSERT_GT(p.z, -5.5f) << "frame " << i;  // the wall's face
    // An overlap is accepted when the first collider found is the boat's own; otherwise the camera
    // must have 0.1 of free space around it.
    ASSERT_TRUE(Physics::overlapSphere(p, 0.1f).empty() || Physics::overlapSphere(p, 0.1f)[0]->entity().name == "Boat");
  }
  // The wall gone, it eases back out to its distance.
  world->destroy(wall);
  run(3);
  // This is beyond the wall's far side at -6.5, so the camera must really have moved back through
  // the space the wall filled.
  EXPECT_LT(c->entity().position().z, -10.0f);
}

TEST_F(FollowCameraTest, NeverDipsUnderTheWaves) {
  SwellWater sea(*world);
  sea.amplitude = 2.5f;
  sea.wavelength = 18;
  WaterSurface::add(&sea);
  BoatController* b = boat({0, 0, 0});
  FollowCamera* c = camera(b, [](FollowCamera& f) { f.height = 0.3f; });
  float lowest = 1e9f;
  for (int i = 0; i < 1000; ++i) {
    b->setInput(1, 0.3f);
    world->step(kStep);
    const vec3 p = c->entity().position();
    lowest = std::min(lowest, p.y - sea.heightAt(p));
  }
  // The registered pointer refers to a local, so it has to be removed before the test returns. A
  // fatal assertion added to the loop above would return early and skip this.
  WaterSurface::remove(&sea);
  EXPECT_GE(lowest, c->waterClearance - 1e-3f);
}

}  // namespace

// The comfort setting scales every shake; values out of 0..1 (or none) are clamped.
// At 20 fps a frame takes two or three physics steps in turn. The camera follows the drawn boat,
// so it moves about the same distance every frame instead of jumping on the three-step frames,
// and the boat keeps its place in view.
TEST_F(FollowCameraTest, MovesEvenlyAtALowFrameRate) {
  BoatController* b = boat({0, 0, 0});
  FollowCamera* c = camera(b);
  run(6, [&] { b->setInput(1, 0); });
  // The drawn boat's position in the camera's own axes: it stays constant while both move
  // together, whatever the world speed.
  auto inView = [&] { return glm::inverse(c->entity().rotation()) * (b->entity().renderPosition() - c->entity().position()); };
  vec3 last = c->entity().position(), lastView = inView();
  std::vector<float> moves;
  for (int i = 0; i < 30; ++i) {
    b->setInput(1, 0);
    world->step(0.05f);
    const vec3 p = c->entity().position(), v = inView();
    moves.push_back(glm::distance(p, last));
    EXPECT_LT(glm::distance(v, lastView), 0.02f) << "frame " << i;
    last = p;
    lastView = v;
  }
  // Guards the ratios below, which would mean nothing for a camera standing still. A camera tied
  // to physics steps would move 3 steps after 2, a ratio of 1.5, far outside the 0.05 allowed.
  ASSERT_GT(moves.back(), 0.3f) << "the boat must be under way";
  for (size_t i = 1; i < moves.size(); ++i) EXPECT_NEAR(moves[i] / moves[i - 1], 1.0f, 0.05f) << "frame " << i;
}

TEST_F(FollowCameraTest, ShakesFollowTheCameraShakeSetting) {
  BoatController* b = boat({0, 0, 0});
  const struct {
    // Expected is 0.6 times the setting held to 0..1: 0.25 gives 0.15, 7 counts as 1, -1 as 0, and
    // NaN as full strength.
    float setting, expected;
  } cases[] = {{1, 0.6f}, {0.25f, 0.15f}, {0, 0}, {7, 0.6f}, {-1, 0}, {std::nanf(""), 0.6f}};
  for (auto k : cases) {
    // The callback refers to this pass's k, so it must be replaced or cleared before anything asks
    // for the setting after the pass ends.
    DriveSettings::setCameraShakeSource([&](World&) { return k.setting; });
    FollowCamera* c = camera(b);
    run(0.1f, [] {});
    c->Shake(0.6f);
    // Read straight after the call with no step between, so no fading enters the comparison.
    EXPECT_NEAR(c->shake(), k.expected, 1e-5f) << "setting " << k.setting;
    world->destroyImmediate(&c->entity());
  }
  DriveSettings::setCameraShakeSource({});
}

// The package follows and hunts by the tags the game configures, not by words of its own.
TEST_F(FollowCameraTest, FollowsAndIsHuntedByTheConfiguredPlayerTag) {
  vehicleConfig().playerTag = "Hero";
  BoatController* decoy = boat({-60, 0, 0}, vec3(0), "Decoy", [](BoatController& c) { c.entity().tag = "Player"; });
  BoatController* hero = boat({60, 0, 0}, vec3(0), "Hero", [](BoatController& c) { c.entity().tag = "Hero"; });
  Entity* e = world->createEntity("Camera");
  // No target is assigned here, unlike in the camera helper, so the boat has to be found by its
  // tag.
  auto* cam = e->addComponent<FollowCamera>();
  auto* hunter = boat({0, 0, 40})->entity().addComponent<ComputerDriver>();
  run(2);
  // The two boats start 120 apart, so these two distances together tell which one the camera
  // chose.
  EXPECT_LT(glm::length(cam->entity().position() - hero->entity().position()), 30.0f);
  EXPECT_GT(glm::length(cam->entity().position() - decoy->entity().position()), 80.0f);
  EXPECT_EQ(hunter->targetTag, "Hero");
  EXPECT_EQ(hunter->currentTarget(), &hero->entity());
  vehicleConfig().playerTag = "";
  Entity* idle = world->createEntity("Idle camera");
  idle->setPosition({0, 50, 0});
  idle->addComponent<FollowCamera>();
  run(0.5f);
  EXPECT_EQ(idle->position(), vec3(0, 50, 0)) << "no player tag: nothing to follow";
}
