/*
 * Checks a camera that orbits a target under mouse drag, scroll wheel and an idle timer. Tests
 * inject raw input and then step the world, where the input system hands it to the camera
 * component. Angles, distances and timers are read straight from the component, and some tests
 * compare them with the camera's real position. Input is global state shared by all worlds, so it
 * is reset around each test and one input system at a time should serve it.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/frontend/CameraRotate.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

using namespace iw;

namespace {

class CameraRotateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    Input::reset();
    world.addSystem(input, SystemPhase::Input);
  }
  // The input system is declared after the world and destroyed before it, so it is taken out first
  // and the world is not left holding a dead system.
  void TearDown() override {
    world.removeSystem(&input);
    Input::reset();
  }
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // With the target at the origin the camera starts 5 units away, the distance the tests count
  // from. The target is set before the first step, since a camera that finds none makes its own.
  CameraRotate* makeCamera(Entity* target) {
    Entity* cam = world.createEntity("Camera");
    cam->setPosition(vec3(0, 0, -5));
    auto* c = cam->addComponent<CameraRotate>();
    c->targetObject = target;
    return c;
  }
  World world{IW_ASSET_DIR};
  InputSystem input{false};
};

TEST_F(CameraRotateTest, WithoutTargetCreatesCamTargetInFrontAndOrbitsIt) {
  CameraRotate* c = makeCamera(nullptr);
  frames(1);
  ASSERT_TRUE(c->targetObject);
  EXPECT_EQ(c->targetObject->name, "Cam Target");
  const vec3 t = c->targetObject->position();
  EXPECT_NEAR(t.z, 0.0f, 1e-4f);
  EXPECT_NEAR(t.x, 0.0f, 1e-4f);
  // Long enough to get past the idle wait, so the camera is turning by itself when its distance is
  // measured.
  frames(100);
  // Circling keeps the camera at the orbit distance from the target.
  EXPECT_NEAR(glm::length(c->entity().position() - t), 5.0f, 1e-3f);
  EXPECT_GT(c->xDeg, 0.0f);
}

TEST_F(CameraRotateTest, PitchStopsAtTheLimitsBothWays) {
  Entity* target = world.createEntity("Target");
  CameraRotate* c = makeCamera(target);
  frames(1);
  Input::injectMouseButton(MouseButton::Left, true, vec2(400, 300));
  for (int i = 0; i < 60; ++i) {
    Input::injectMouseMove(vec2(400, 300 + 50.0f * float(i + 1)));
    frames(1);
  }
  EXPECT_FLOAT_EQ(c->yDeg, -80.0f);
  // The second drag starts at y = 3250, 50 below where the first ended at 3300, so the pointer
  // turns back without a jump. It lasts twice as long because it has to cross the whole range from
  // -80 to 80.
  for (int i = 0; i < 120; ++i) {
    Input::injectMouseMove(vec2(400, 3300 - 50.0f * float(i + 1)));
    frames(1);
  }
  EXPECT_FLOAT_EQ(c->yDeg, 80.0f);
  // Dragging never resets: the idle wait starts over with every held frame.
  EXPECT_FLOAT_EQ(c->idleTimer, 0.0f);
}

TEST_F(CameraRotateTest, ZoomStaysWithinMinAndMaxDistance) {
  Entity* target = world.createEntity("Target");
  CameraRotate* c = makeCamera(target);
  frames(1);
  // Far more scrolling than the range needs: the wish must stop at the limit, and the smoothed
  // distance gets time to catch up with it.
  for (int i = 0; i < 200; ++i) {
    Input::injectScroll(vec2(0, 10));
    frames(1);
  }
  EXPECT_FLOAT_EQ(c->desiredDistance, 0.6f);
  EXPECT_NEAR(c->currentDistance, 0.6f, 1e-3f);
  EXPECT_NEAR(glm::length(c->entity().position() - target->position()), 0.6f, 1e-3f);
  for (int i = 0; i < 200; ++i) {
    Input::injectScroll(vec2(0, -10));
    frames(1);
  }
  EXPECT_FLOAT_EQ(c->desiredDistance, 20.0f);
}

TEST_F(CameraRotateTest, IdleCirclingStartsOnFrame51AndNeverWhenSwitchedOff) {
  Entity* target = world.createEntity("Target");
  CameraRotate* c = makeCamera(target);
  frames(50);
  const float x0 = c->xDeg;
  EXPECT_FLOAT_EQ(c->idleSmooth, 0.0f);
  frames(1);
  EXPECT_GT(c->idleSmooth, 0.0f);
  EXPECT_GT(c->xDeg, x0);

  // A press stops the circling and restarts the wait.
  Input::injectMouseButton(MouseButton::Left, true, vec2(10, 10));
  frames(1);
  EXPECT_FLOAT_EQ(c->idleSmooth, 0.0f);
  EXPECT_FLOAT_EQ(c->idleTimer, 0.0f);

  Entity* t2 = world.createEntity("Target2");
  CameraRotate* off = makeCamera(t2);
  off->rotateOnOff = 0;
  // The button is still down from the step above. It is released here, because a held button would
  // keep the camera from circling anyway and the switch would prove nothing.
  Input::injectMouseButton(MouseButton::Left, false, vec2(10, 10));
  frames(1);
  const float x1 = off->xDeg;
  frames(500);
  EXPECT_FLOAT_EQ(off->xDeg, x1);
  EXPECT_FLOAT_EQ(off->idleSmooth, 0.0f);
}

// Five scroll steps at 0.1 s and five at 0.001 s must end at the same distance, so the zoom
// smoothing depends on the number of frames and not on their length.
TEST_F(CameraRotateTest, StepIsFixedWhateverTheFrameTime) {
  Entity* target = world.createEntity("Target");
  CameraRotate* c = makeCamera(target);
  frames(1);
  for (int i = 0; i < 5; ++i) {
    Input::injectScroll(vec2(0, 1));
    frames(1, 0.1f);
  }
  const float slow = c->currentDistance;

  World other{IW_ASSET_DIR};
  InputSystem in2{false};
  // Both worlds read the same global input, so the first world's system steps aside while the
  // second one runs.
  world.removeSystem(&input);
  other.addSystem(in2, SystemPhase::Input);
  Entity* t2 = other.createEntity("Target");
  Entity* cam = other.createEntity("Camera");
  cam->setPosition(vec3(0, 0, -5));
  auto* c2 = cam->addComponent<CameraRotate>();
  c2->targetObject = t2;
  other.step(1.0f / 60);
  for (int i = 0; i < 5; ++i) {
    Input::injectScroll(vec2(0, 1));
    other.step(0.001f);
  }
  EXPECT_FLOAT_EQ(c2->currentDistance, slow);
  other.removeSystem(&in2);
  // Put back because TearDown removes it from this world.
  world.addSystem(input, SystemPhase::Input);
}

TEST_F(CameraRotateTest, ClampAngleWrapsOnceThenClamps) {
  struct Case { float in, out; };
  // One turn is added or taken off before clamping: -370 + 360 = -10 and 370 - 360 = 10. 100 lies
  // within a turn, so it is only cut to 80.
  for (Case k : {Case{-370, -10}, Case{370, 10}, Case{100, 80}, Case{-100, -80}, Case{45, 45}})
    EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(k.in, -80, 80), k.out) << k.in;
}

TEST_F(CameraRotateTest, EnablingAgainResetsTheDistance) {
  Entity* target = world.createEntity("Target");
  CameraRotate* c = makeCamera(target);
  frames(1);
  Input::injectScroll(vec2(0, 5));
  frames(10);
  EXPECT_LT(c->currentDistance, 5.0f);
  c->setEnabled(false);
  c->setEnabled(true);
  // Both values go back, or the camera would glide off again towards the old zoom.
  EXPECT_FLOAT_EQ(c->currentDistance, 5.0f);
  EXPECT_FLOAT_EQ(c->desiredDistance, 5.0f);
}

}  // namespace
