// Projected-grid math: grid arrays, the slab test, the projector and the corner step.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ocean/OceanGrid.h"

using namespace iw;
using namespace iw::ocean;

namespace {

CameraFrame makeCamera(vec3 pos, vec3 euler, float fov = 60, float aspect = 16.0f / 9.0f, float nearClip = 0.3f,
                       float farClip = 1000) {
  CameraFrame c;
  c.position = pos;
  c.rotation = quatFromEuler(euler);
  c.projection = perspective(fov, aspect, nearClip, farClip);
  c.nearClip = nearClip;
  c.farClip = farClip;
  return c;
}

vec3 applyPoint(const mat4& m, vec3 p) {
  const vec4 r = m * vec4(p, 1.0f);
  return vec3(r) / r.w;
}

}  // namespace

TEST(OceanGrid, TwoByTwoGridVerticesAndIndices) {
  std::vector<vec3> pos;
  std::vector<uint32_t> idx;
  ASSERT_TRUE(buildGridArrays(2, 2, pos, idx));
  const std::vector<vec3> wantPos = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  const std::vector<uint32_t> wantIdx = {0, 1, 3, 0, 3, 2};
  EXPECT_EQ(pos, wantPos);
  EXPECT_EQ(idx, wantIdx);
}

TEST(OceanGrid, DefaultGridCountsAndLayout) {
  std::vector<vec3> pos;
  std::vector<uint32_t> idx;
  ASSERT_TRUE(buildGridArrays(200, 150, pos, idx));
  EXPECT_EQ(pos.size(), 30000u);
  EXPECT_EQ(idx.size() / 3, 59302u);
  // y runs fastest; the last vertex is the far corner of the unit square.
  EXPECT_EQ(pos[1], vec3(0, 1.0f / 149.0f, 0));
  EXPECT_EQ(pos[150], vec3(1.0f / 199.0f, 0, 0));
  EXPECT_EQ(pos.back(), vec3(1, 1, 0));
  // Cell (x, y) starts at 6 * (x * (resY - 1) + y).
  const size_t cell = 6 * (7 * 149 + 11);
  const uint32_t v = 7 * 150 + 11;
  EXPECT_EQ(idx[cell + 0], v);
  EXPECT_EQ(idx[cell + 1], v + 1);
  EXPECT_EQ(idx[cell + 2], v + 151);
  EXPECT_EQ(idx[cell + 5], v + 150);
  for (uint32_t i : idx) ASSERT_LT(i, 30000u);
}

TEST(OceanGrid, SingleRowHasNoTrianglesAndHugeGridIsRefused) {
  std::vector<vec3> pos;
  std::vector<uint32_t> idx;
  ASSERT_TRUE(buildGridArrays(1, 150, pos, idx));
  EXPECT_EQ(pos.size(), 150u);
  EXPECT_TRUE(idx.empty());
  for (auto& p : pos) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_FALSE(buildGridArrays(100000, 100000, pos, idx));
  EXPECT_TRUE(pos.empty());
}

TEST(OceanGrid, EdgeTestAddsTopAndBaseCrossingsFlattenedOntoBase) {
  PointList pts;
  // Straight down through the whole slab [1, 3]: top first, then base, both at h0.
  intersectEdgeWithSlab({2, 10, 5}, {2, -10, 5}, 1.0f, 2.0f, pts);
  ASSERT_EQ(pts.size(), 2);
  EXPECT_EQ(pts[0], vec3(2, 1, 5));
  EXPECT_EQ(pts[1], vec3(2, 1, 5));
  // Sloped edge that ends inside the slab: top crossing only, at its own x/z.
  pts.clear();
  intersectEdgeWithSlab({0, 5, 0}, {4, 1, 0}, 0.0f, 3.0f, pts);
  ASSERT_EQ(pts.size(), 1);
  EXPECT_NEAR(pts[0].x, 2.0f, 1e-5f);
  EXPECT_EQ(pts[0].y, 0.0f);
  // A crossing exactly at the end counts (t <= len); one exactly at the start does not (t > 0).
  pts.clear();
  intersectEdgeWithSlab({0, 5, 0}, {0, 3, 0}, 0.0f, 3.0f, pts);
  EXPECT_EQ(pts.size(), 1);
  pts.clear();
  intersectEdgeWithSlab({0, 3, 0}, {0, 5, 0}, 0.0f, 3.0f, pts);
  EXPECT_EQ(pts.size(), 0);
  // Horizontal edges never cross, even inside the slab.
  pts.clear();
  intersectEdgeWithSlab({-5, 1, 0}, {5, 1, 0}, 0.0f, 3.0f, pts);
  EXPECT_TRUE(pts.empty());
}

TEST(OceanGrid, HighCameraProjectorIsTheCameraAndHorizontalEdgesGiveNoPoints) {
  const float h0 = 0, S = 2.5f;
  const CameraFrame cam = makeCamera({0, 100, 0}, {30, 0, 0});
  const Projector pr = makeProjector(cam.position, cam.forward(), cam.projection, h0, S);
  EXPECT_EQ(pr.position, cam.position);
  EXPECT_NEAR(glm::length(pr.forward - cam.forward()), 0.0f, 1e-6f);

  const auto c = frustumCorners(cam);
  static constexpr int horizontal[4][2] = {{1, 2}, {3, 0}, {5, 6}, {7, 4}};
  for (auto& e : horizontal) {
    PointList pts;
    intersectEdgeWithSlab(c[size_t(e[0])], c[size_t(e[1])], h0, S, pts);
    EXPECT_TRUE(pts.empty()) << e[0] << "->" << e[1];
  }
  PointList all;
  intersectFrustumWithSlab(c, h0, S, all);
  EXPECT_GT(all.size(), 0);
  for (auto& p : all) EXPECT_EQ(p.y, h0);
}

TEST(OceanGrid, LowCameraProjectorIsRaisedAndLooksFiveUnitsAhead) {
  const float h0 = 1.5f, S = 2.5f;
  const CameraFrame cam = makeCamera({3, h0 + 1, -4}, {5, 40, 0});
  const Projector pr = makeProjector(cam.position, cam.forward(), cam.projection, h0, S);
  EXPECT_EQ(pr.position, vec3(3, h0 + S + 10, -4));
  const vec3 target = cam.position + 5.0f * cam.forward();
  EXPECT_NEAR(glm::length(glm::normalize(target - pr.position) - pr.forward), 0.0f, 1e-6f);
  // No roll: right is horizontal, and V inverts M.
  EXPECT_EQ(pr.right.y, 0.0f);
  EXPECT_NEAR(glm::length(applyPoint(pr.view, pr.position)), 0.0f, 1e-4f);
}

TEST(OceanGrid, RangeMatrixMapsBoundingBoxToUnitSquare) {
  PointList ndc;
  ndc.push_back({-0.5f, 2.0f, 0.3f});
  ndc.push_back({1.5f, -1.0f, 0.9f});
  ndc.push_back({0.0f, 0.5f, -0.2f});
  const mat4 R = mapNdcBoundingBoxToFullscreen(ndc);
  EXPECT_EQ(applyPoint(R, {-0.5f, -1.0f, 0.7f}), vec3(0, 0, 0.7f));
  EXPECT_EQ(applyPoint(R, {1.5f, 2.0f, -3.0f}), vec3(1, 1, -3.0f));
  // Projection divides by w.
  PointList p;
  p.push_back({1, 2, 3});
  mat4 m(2.0f);  // w = 2
  m[3][3] = 2.0f;
  EXPECT_EQ(projectPointsToNdc(m, p)[0], vec3(1, 2, 3));
}

// The corners lie on the base plane and the grid they span covers every slab point the camera
// sees: no gap at the screen edges or at the far end of the water.
TEST(OceanGrid, CornersCoverTheVisibleWater) {
  struct Case {
    vec3 pos, euler;
  } cases[] = {
      {{0, 3, 0}, {8, 0, 0}},          // boat's eye
      {{10, 3, -7}, {0, 123, 0}},      // level with the horizon
      {{0, 400, 0}, {60, 30, 0}},      // high above
      {{0, 2, 0}, {-10, 0, 0}},        // slightly up: the far water only
      {{5, 1.2f, 5}, {20, 270, 15}},   // with roll
  };
  const float h0 = -0.25f, S = 2.5f;
  for (const auto& cs : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << cs.pos.y << " euler " << cs.euler.x << "," << cs.euler.y);
    const CameraFrame cam = makeCamera(cs.pos, cs.euler);
    GridCorners g;
    std::array<CornerRay, 4> rays;
    ASSERT_EQ(computeGridCorners(cam, h0, S, g, &rays), GridSkip::None);
    const Projector pr = makeProjector(cam.position, cam.forward(), cam.projection, h0, S);
    EXPECT_EQ(g.proj, cam.projection);
    for (int i = 0; i < 4; ++i) {
      const vec4 c = g.corners[size_t(i)];
      EXPECT_EQ(c.w, 0.0f);
      const vec3 world = applyPoint(g.invView, vec3(c));
      EXPECT_NEAR(world.y, h0, 1e-2f * std::max(1.0f, glm::length(world - pr.position) / 100.0f));
      EXPECT_GT(rays[size_t(i)].t, 0.0f) << "corner " << i << " hit behind the projector";
    }
    PointList pts;
    intersectFrustumWithSlab(frustumCorners(cam), h0, S, pts);
    const mat4 R = mapNdcBoundingBoxToFullscreen(projectPointsToNdc(pr.viewProj, pts));
    for (auto& p : pts) {
      const vec3 r = applyPoint(R * pr.viewProj, p);
      EXPECT_GE(r.x, -1e-4f);
      EXPECT_LE(r.x, 1 + 1e-4f);
      EXPECT_GE(r.y, -1e-4f);
      EXPECT_LE(r.y, 1 + 1e-4f);
    }
  }
}

TEST(OceanGrid, DegenerateCasesSkipTheUpdate) {
  const float h0 = 0, S = 2.5f;
  const mat4 proj = perspective(60, 16.0f / 9.0f, 0.3f, 1000);
  GridCorners g;
  g.corners[0] = vec4(42);  // must survive every skip
  PointList pts;
  pts.push_back({1, 0, 1});
  pts.push_back({-1, 0, -1});
  pts.push_back({1, 0, -1});

  // Under the water looking exactly up: the raised projector looks exactly down.
  EXPECT_EQ(computeGridCorners(pts, {0, -5, 0}, {0, 1, 0}, proj, h0, S, g), GridSkip::DegenerateProjector);
  // High above looking exactly down.
  EXPECT_EQ(computeGridCorners(pts, {0, 50, 0}, {0, -1, 0}, proj, h0, S, g), GridSkip::DegenerateProjector);

  // Every point straight ahead of an unrolled projector: one x in device coordinates.
  PointList line;
  for (float z : {10.0f, 20.0f, 40.0f}) line.push_back({0, 0, z});
  const vec3 fwd = glm::normalize(vec3(0, -1, 1));
  EXPECT_EQ(computeGridCorners(line, {0, 20, 0}, fwd, proj, h0, S, g), GridSkip::DegenerateBounds);
  PointList one;
  one.push_back({3, 0, 30});
  EXPECT_EQ(computeGridCorners(one, {0, 20, 0}, fwd, proj, h0, S, g), GridSkip::DegenerateBounds);

  // Looking up at the sky: the frustum never reaches the slab.
  EXPECT_EQ(computeGridCorners(makeCamera({0, 5, 0}, {-60, 0, 0}), h0, S, g), GridSkip::NoPoints);
  EXPECT_EQ(g.corners[0], vec4(42));

  // Almost straight down still gives finite corners.
  EXPECT_EQ(computeGridCorners(makeCamera({0, 50, 0}, {90, 0, 0}), h0, S, g), GridSkip::None);
  for (auto& c : g.corners) EXPECT_TRUE(isFinite(c));
}
