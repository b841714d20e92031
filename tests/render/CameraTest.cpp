#include <gtest/gtest.h>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"

using namespace iw;

namespace {
void expectVec(vec3 a, vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct CameraWorld {
  World world{IW_ASSET_DIR};
  Camera* cam = nullptr;
  CameraWorld() {
    registerRenderTypes();
    Screen::setSize(800, 600);
    Entity* e = world.createEntity("Cam");
    cam = e->addComponent<Camera>();
  }
};
}  // namespace

// Where a world point lands for cameras posed by the Euler conventions: forward is the screen
// centre, the camera's right is screen right, its up is screen up; z is the distance ahead.
TEST(CameraMaths, WorldToViewportFollowsTheEulerConventions) {
  struct Case {
    const char* what;
    vec3 camPos, camEuler, point, viewport;
  } cases[] = {
      {"identity looks along +z", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0.5f, 0.5f, 10}},
      {"pitch 90 looks down", {0, 20, 0}, {90, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 20}},
      {"yaw 90 looks along +x", {0, 0, 0}, {0, 90, 0}, {5, 0, 0}, {0.5f, 0.5f, 5}},
      {"yaw 180 looks along -z", {0, 0, 0}, {0, 180, 0}, {0, 0, -3}, {0.5f, 0.5f, 3}},
      {"world right is screen right", {0, 0, 0}, {0, 0, 0}, {1, 0, 10}, {-1, 0.5f, 10}},
      {"world up is screen up", {0, 0, 0}, {0, 0, 0}, {0, 1, 10}, {0.5f, -1, 10}},
      // Looking down with yaw 0, screen up is world +z (the rig of the minimap at yaw -90).
      {"looking down, screen up is +z", {0, 10, 0}, {90, 0, 0}, {0, 0, 1}, {0.5f, -1, 10}},
  };
  CameraWorld w;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.cam->entity().setPosition(c.camPos);
    w.cam->entity().setEulerAngles(c.camEuler);
    const vec3 v = w.cam->worldToViewportPoint(c.point);
    // -1 marks "only the side matters".
    if (c.viewport.x >= 0) EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    else EXPECT_GT(v.x, 0.5f);
    if (c.viewport.y >= 0) EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    else EXPECT_GT(v.y, 0.5f);
    EXPECT_NEAR(v.z, c.viewport.z, 1e-3f);
  }
}

TEST(CameraMaths, ScreenAndWorldRoundTrip) {
  struct Setup {
    bool ortho;
    vec4 rect;
    vec3 pos, euler;
  } setups[] = {
      {false, {0, 0, 1, 1}, {0, 2, -10}, {10, 0, 0}},
      {false, {0.5f, 0.25f, 0.5f, 0.5f}, {3, 1, 4}, {-20, 135, 5}},
      {true, {0, 0, 1, 1}, {0, 50, 0}, {90, 90, 0}},
  };
  const vec3 points[] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 0.5f, 8}};
  CameraWorld w;
  for (auto& s : setups) {
    w.cam->orthographic = s.ortho;
    w.cam->rect = s.rect;
    w.cam->entity().setPosition(s.pos);
    w.cam->entity().setEulerAngles(s.euler);
    for (vec3 p : points) {
      const vec3 screen = w.cam->worldToScreenPoint(p);
      if (screen.z <= w.cam->nearClipPlane) continue;
      expectVec(w.cam->screenToWorldPoint(screen), p, 2e-3f);
      const vec3 vp = w.cam->worldToViewportPoint(p);
      expectVec(w.cam->viewportToWorldPoint(vp), p, 2e-3f);
      expectVec(w.cam->viewportToScreenPoint(vp), screen, 1e-2f);
    }
  }
}

TEST(CameraMaths, PixelRectAndRaysUseTheTarget) {
  CameraWorld w;
  w.cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(w.cam->pixelRect(), vec4(400, 0, 400, 600));
  EXPECT_NEAR(w.cam->aspect(), 400.0f / 600.0f, 1e-6f);
  // A render target decides the size, not the screen.
  w.cam->rect = {0, 0, 1, 1};
  w.cam->targetTexture = std::make_shared<RenderTexture>(128, 64);
  EXPECT_EQ(w.cam->pixelRect(), vec4(0, 0, 128, 64));
  EXPECT_NEAR(w.cam->aspect(), 2.0f, 1e-6f);
  // The centre ray runs along forward from the near plane.
  w.cam->entity().setPosition({1, 2, 3});
  w.cam->entity().setEulerAngles({0, 90, 0});
  const Ray r = w.cam->screenPointToRay({64, 32});
  expectVec(r.direction, {1, 0, 0}, 1e-4f);
  expectVec(r.origin, vec3(1, 2, 3) + vec3(w.cam->nearClipPlane, 0, 0), 1e-3f);
  // The projection maps near and far to -1 and 1.
  const mat4 p = w.cam->projectionMatrix();
  const vec4 nearClip = p * vec4(0, 0, -w.cam->nearClipPlane, 1), farClip = p * vec4(0, 0, -w.cam->farClipPlane, 1);
  EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-4f);
  EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-4f);
}

TEST(CameraMaths, MainIsTheCameraTaggedMainCamera) {
  CameraWorld w;
  EXPECT_EQ(Camera::main(), nullptr);
  Entity* e = w.world.createEntity("Main");
  e->tag = "MainCamera";
  Camera* main = e->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), main);
  e->setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}
