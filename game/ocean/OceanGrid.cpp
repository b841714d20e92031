/*
 * Works out which patch of sea a camera can see and gives the four corners of a grid covering it.
 * The frustum edges are cut against a slab from the still-water height h0 up to h0 + S, and the
 * cuts are projected through a raised helper camera, the projector. Their bounding box there is
 * stretched to the unit square, whose corners are then cast back onto the base plane. Views that
 * cannot give a usable result are reported as a GridSkip, leaving the output untouched. The
 * unit-square mesh itself is built separately and does not depend on the camera.
 */
#include "game/ocean/OceanGrid.h"

#include <cmath>

namespace iw::ocean {

namespace {
// Normalizing a zero vector gives zero here, so a degenerate projector is detectable rather
// than a NaN.
vec3 normalizeOrZero(vec3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Negated so that a NaN length also gives the zero vector.
  if (!(len > 0.0f)) return vec3(0.0f);
  return v / len;
}
vec3 applyPoint(const mat4& m, vec3 p) {
  const vec4 r = m * vec4(p, 1.0f);
  return vec3(r.x / r.w, r.y / r.w, r.z / r.w);
}
}  // namespace

bool buildGridArrays(int32_t resX, int32_t resY, std::vector<vec3>& positions, std::vector<uint32_t>& indices) {
  positions.clear();
  indices.clear();
  if (resX < 1 || resY < 1) return false;
  // Multiplied in 64 bits because two large int32 values would overflow. A 4096 x 4096 grid is
  // exactly 2^24 vertices and is still accepted; past this check the 32-bit index sums below
  // cannot overflow.
  const int64_t vertexCount = int64_t(resX) * int64_t(resY);
  if (vertexCount > kMaxGridVertices) return false;
  positions.resize(size_t(vertexCount));
  // A single row or column has no cells; its positions would divide by zero and mean nothing.
  const float sx = resX > 1 ? float(resX - 1) : 1.0f;
  const float sy = resY > 1 ? float(resY - 1) : 1.0f;
  for (int32_t x = 0; x < resX; ++x)
    for (int32_t y = 0; y < resY; ++y)
      positions[size_t(x * resY + y)] = vec3(resX > 1 ? float(x) / sx : 0.0f, resY > 1 ? float(y) / sy : 0.0f, 0.0f);
  // A single row or column still succeeds, with vertices but no triangles.
  if (resX < 2 || resY < 2) return true;
  indices.resize(size_t(resX - 1) * size_t(resY - 1) * 6);
  auto V = [resY](int32_t x, int32_t y) { return uint32_t(x * resY + y); };
  for (int32_t x = 0; x < resX - 1; ++x) {
    for (int32_t y = 0; y < resY - 1; ++y) {
      // Cells follow the vertex order, y fastest. With resY = 150 there are 149 cells per column,
      // so cell (1, 0) starts at index 894.
      uint32_t* cell = &indices[size_t(6) * size_t(x * (resY - 1) + y)];
      // Both triangles share the diagonal from (x, y) to (x + 1, y + 1) and wind the same way;
      // swapping two indices in one would turn it over.
      cell[0] = V(x, y);
      cell[1] = V(x, y + 1);
      cell[2] = V(x + 1, y + 1);
      cell[3] = V(x, y);
      cell[4] = V(x + 1, y + 1);
      cell[5] = V(x + 1, y);
    }
  }
  return true;
}

namespace {
// The viewport point at `distance` along the camera's forward axis: unproject it on the near
// and far planes, then walk that ray to the requested depth. Holds for perspective and
// orthographic projections alike.
vec3 viewportToWorldWith(const CameraFrame& cam, const mat4& invProj, float vx, float vy, float distance) {
  const float nx = 2.0f * vx - 1.0f, ny = 2.0f * vy - 1.0f;
  const vec3 a = applyPoint(invProj, vec3(nx, ny, -1.0f));
  const vec3 b = applyPoint(invProj, vec3(nx, ny, 1.0f));
  // View space looks down -z, so a depth of `distance` lies at z = -distance. With clips 0.3 and
  // 1000, a distance of 0.3 gives k = 0 and 1000 gives k = 1.
  const float k = (-distance - a.z) / (b.z - a.z);
  const vec3 pView = a + (b - a) * k;
  // The camera's rotation takes +z as forward, hence the flipped z.
  return cam.position + cam.rotation * vec3(pView.x, pView.y, -pView.z);
}
}  // namespace

vec3 CameraFrame::viewportToWorld(float vx, float vy, float distance) const {
  return viewportToWorldWith(*this, glm::inverse(projection), vx, vy, distance);
}

std::array<vec3, 8> frustumCorners(const CameraFrame& cam) {
  static constexpr float vp[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Inverted once here and shared by all eight corners, where viewportToWorld would invert it on
  // each call.
  const mat4 invProj = glm::inverse(cam.projection);
  std::array<vec3, 8> c;
  for (int i = 0; i < 4; ++i) {
    c[size_t(i)] = viewportToWorldWith(cam, invProj, vp[i][0], vp[i][1], cam.nearClip);
    c[size_t(i + 4)] = viewportToWorldWith(cam, invProj, vp[i][0], vp[i][1], cam.farClip);
  }
  return c;
}

void intersectEdgeWithSlab(vec3 start, vec3 end, float h0, float S, PointList& points) {
  const vec3 delta = end - start;
  const float len = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  const vec3 d = delta / len;
  // Crossings of the top plane are kept as well, because waves rise above h0. For an edge from (0,
  // 10, 0) to (20, -10, 0) with h0 = 0 and S = 2, the points are (8, 0, 0) and (10, 0, 0).
  const float planes[2] = {h0 + S, h0};
  for (float plane : planes) {
    if (d.y == 0.0f) continue;
    const float t = (plane - start.y) / d.y;
    // The start is excluded and the end included. A zero-length edge makes t NaN, which fails both
    // tests and adds nothing.
    if (t > 0.0f && t <= len) points.push_back(vec3(start.x + t * d.x, h0, start.z + t * d.z));
  }
}

void intersectFrustumWithSlab(const std::array<vec3, 8>& c, float h0, float S, PointList& points) {
  // Near ring, far ring, then the four edges joining them. This relies on frustumCorners placing
  // corner i + 4 behind corner i.
  static constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  points.clear();
  for (auto& e : edges) intersectEdgeWithSlab(c[size_t(e[0])], c[size_t(e[1])], h0, S, points);
}

PointList projectPointsToNdc(const mat4& viewProj, const PointList& points) {
  PointList out;
  for (const vec3& p : points) out.push_back(applyPoint(viewProj, p));
  return out;
}

mat4 mapNdcBoundingBoxToFullscreen(const PointList& ndc) {
  // Needs at least one point; computeGridCorners returns NoPoints before getting here.
  vec3 mn = ndc[0], mx = ndc[0];
  for (int i = 1; i < ndc.size(); ++i) {
    mn = glm::min(mn, ndc[i]);
    mx = glm::max(mx, ndc[i]);
  }
  const float dx = mx.x - mn.x, dy = mx.y - mn.y;
  mat4 r(1.0f);  // glm is column-major: r[column][row]
  // A box from -0.5 to 1.5 has dx = 2, so the scale is 0.5 and the offset 0.25, taking the ends to
  // 0 and 1. A box of no width divides by zero, which the caller detects.
  r[0][0] = 1.0f / dx;
  r[3][0] = -mn.x / dx;
  r[1][1] = 1.0f / dy;
  r[3][1] = -mn.y / dy;
  return r;
}

Projector makeProjector(vec3 c, vec3 F, const mat4& camProjection, float h0, float S) {
  Projector p;
  // At least 10 above the slab top, so the projector always looks from over the waves. With h0 = 0
  // and S = 2, a camera at height 5 is raised to 12 and one at 30 stays put.
  p.position = vec3(c.x, std::max(h0 + S + 10.0f, c.y), c.z);
  // Aims at a point 5 units ahead of the real camera, so a raised projector tilts down towards
  // what the camera sees. Without raising, this is just the camera's direction.
  p.forward = normalizeOrZero((c + 5.0f * F) - p.position);
  p.right = normalizeOrZero(glm::cross(kUp, p.forward));
  p.up = normalizeOrZero(glm::cross(p.forward, p.right));
  p.toWorld = mat4(vec4(p.right, 0.0f), vec4(p.up, 0.0f), vec4(-p.forward, 0.0f), vec4(p.position, 1.0f));
  p.view = glm::inverse(p.toWorld);
  p.viewProj = camProjection * p.view;
  return p;
}

bool isFinite(vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
bool isFinite(const mat4& m) { return isFinite(m[0]) && isFinite(m[1]) && isFinite(m[2]) && isFinite(m[3]); }

GridSkip computeGridCorners(const CameraFrame& cam, float h0, float S, GridCorners& out, std::array<CornerRay, 4>* rays) {
  PointList points;
  intersectFrustumWithSlab(frustumCorners(cam), h0, S, points);
  return computeGridCorners(points, cam.position, cam.forward(), cam.projection, h0, S, out, rays);
}

GridSkip computeGridCorners(const PointList& points, vec3 camPos, vec3 camForward, const mat4& camProjection, float h0,
                            float S, GridCorners& out, std::array<CornerRay, 4>* rays) {
  if (points.empty()) return GridSkip::NoPoints;
  const Projector pr = makeProjector(camPos, camForward, camProjection, h0, S);
  // Looking straight down or up leaves no right vector: the projector would be singular.
  if (pr.right == vec3(0.0f) || pr.up == vec3(0.0f) || pr.forward == vec3(0.0f)) return GridSkip::DegenerateProjector;

  GridCorners g;
  g.proj = camProjection;
  g.invView = glm::inverse(pr.view);

  const PointList ndc = projectPointsToNdc(pr.viewProj, points);
  const mat4 R = mapNdcBoundingBoxToFullscreen(ndc);
  // The negated tests reject NaN as well as zero and negative scales; isFinite then catches the
  // infinity left by a zero-size box.
  if (!(R[0][0] > 0.0f) || !(R[1][1] > 0.0f) || !isFinite(R)) return GridSkip::DegenerateBounds;
  // Takes the unit square of the grid back to world space through the range matrix and the
  // projector.
  const mat4 G = glm::inverse(R * pr.viewProj);

  static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const vec3 a = applyPoint(G, vec3(uv[i][0], uv[i][1], -1.0f));
    const vec3 b = applyPoint(G, vec3(uv[i][0], uv[i][1], 1.0f));
    const vec3 d = normalizeOrZero(b - a);
    // Signed and not limited to the segment, so the crossing may lie behind a. A ray level with
    // the water has no crossing and stays at a.
    const float t = d.y == 0.0f ? 0.0f : (h0 - a.y) / d.y;
    const vec3 hit = a + t * d;
    // Corners are stored in the projector's view space, so they belong with the invView of the
    // same GridCorners.
    const vec3 corner = applyPoint(pr.view, hit);
    g.corners[size_t(i)] = vec4(corner, 0.0f);
    if (rays) (*rays)[size_t(i)] = CornerRay{a, hit, t};
  }
  if (!isFinite(g.proj) || !isFinite(g.invView)) return GridSkip::NotFinite;
  for (const vec4& c : g.corners)
    if (!isFinite(c)) return GridSkip::NotFinite;
  // Copied only once everything has passed, so a skipped camera keeps its earlier values. The
  // optional rays are filled before the finite check and may change even when NotFinite is
  // returned.
  out = g;
  return GridSkip::None;
}

}  // namespace iw::ocean
