#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace iw;

namespace {
void expectVec(vec3 a, vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Conventions, EulerTurnsForwardAsTheStandardMatrices) {
  struct Case {
    vec3 euler;
    vec3 forward;
  } cases[] = {
      {{90, 0, 0}, {0, -1, 0}},   // looking down
      {{0, 90, 0}, {1, 0, 0}},    // turned right
      {{-90, 0, 0}, {0, 1, 0}},   // looking up
      {{0, 180, 0}, {0, 0, -1}},
      {{0, 0, 90}, {0, 0, 1}},    // roll leaves forward alone
  };
  for (auto& c : cases) expectVec(quatFromEuler(c.euler) * kForward, c.forward);
}

TEST(Conventions, RotationOrderIsZThenXThenY) {
  // Roll 90 turns up into -x; then pitch about x leaves it; then yaw 90 turns -x into +z.
  expectVec(quatFromEuler({0, 90, 90}) * kUp, {0, 0, 1});
  const quat q = quatFromEuler({30, 40, 50});
  const quat composed = angleAxis(40, kUp) * angleAxis(30, kRight) * angleAxis(50, kForward);
  expectVec(q * vec3(1, 2, 3), composed * vec3(1, 2, 3));
}

TEST(Conventions, StraightDownRigWithYawLooksDown) {
  // A camera rig at Euler (90, y + 90, 0) looks straight down whatever y is.
  for (float y : {0.0f, 37.0f, 180.0f, -90.0f}) expectVec(quatFromEuler({90, y + 90, 0}) * kForward, {0, -1, 0});
}

TEST(Conventions, NegativePitchLiftsTheForwardEnd) {
  const vec3 f = quatFromEuler({-15, 0, 0}) * kForward;
  EXPECT_GT(f.y, 0.25f);
  EXPECT_NEAR(f.y, std::sin(glm::radians(15.0f)), 1e-5f);
}

TEST(Conventions, CrossUpForwardIsRight) { expectVec(glm::cross(kUp, kForward), kRight); }

TEST(Conventions, EulerRoundTrip) {
  for (vec3 e : {vec3(10, 20, 30), vec3(80, 190, 5), vec3(0, 359, 0), vec3(300, 45, 120)}) {
    const quat q = quatFromEuler(e);
    const quat back = quatFromEuler(eulerFromQuat(q));
    expectVec(back * vec3(1, 2, 3), q * vec3(1, 2, 3), 1e-4f);
  }
  expectVec(eulerFromQuat(quatFromEuler({-15, 0, 0})), {345, 0, 0}, 1e-3f);
}

TEST(Conventions, LookRotationFacesTheDirection) {
  expectVec(lookRotation({1, 0, 0}) * kForward, {1, 0, 0});
  expectVec(lookRotation({0, 0, 1}) * kUp, {0, 1, 0});
  expectVec(lookRotation({0, -1, 0}) * kForward, {0, -1, 0});  // degenerate up still works
}

TEST(Conventions, ViewMatrixLooksAlongMinusZ) {
  const vec3 pos(1, 2, 3);
  const mat4 v = viewMatrix(pos, quatFromEuler({0, 90, 0}));
  // A point ahead of the camera (along its forward, +x in the world) lands on -z in view space.
  const vec4 p = v * vec4(pos + vec3(5, 0, 0), 1);
  expectVec(vec3(p), {0, 0, -5});
  // Its right (world -z after a 90 degree yaw) is +x in view space.
  const vec4 r = v * vec4(pos + vec3(0, 0, -1), 1);
  expectVec(vec3(r), {1, 0, 0});
  const mat4 proj = perspective(60, 16.0f / 9.0f, 0.3f, 1000);
  const vec4 clip = proj * vec4(0, 0, -0.3f, 1);
  EXPECT_NEAR(clip.z / clip.w, -1, 1e-4);
  const vec4 farc = proj * vec4(0, 0, -1000, 1);
  EXPECT_NEAR(farc.z / farc.w, 1, 1e-4);
}

TEST(MathHelpers, Table) {
  EXPECT_FLOAT_EQ(repeat(5.5f, 2), 1.5f);
  EXPECT_FLOAT_EQ(repeat(-0.5f, 2), 1.5f);
  EXPECT_FLOAT_EQ(pingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(moveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(moveTowards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(angleBetween({1, 0, 0}, {0, 1, 0}), 90);
}
