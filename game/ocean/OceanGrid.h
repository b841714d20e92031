#pragma once
// The projected-grid math of the ocean, free of any renderer type so it can be checked and
// timed on its own. `Ocean` wraps these with its own still-water level and slab height.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace iw::ocean {

// At most 24 points come out of the slab test (12 edges, two planes each); a fixed list keeps
// the per-camera work free of heap allocation.
struct PointList {
  static constexpr int kCapacity = 24;
  std::array<vec3, kCapacity> items{};
  int count = 0;

  void push_back(vec3 p) {
    if (count < kCapacity) items[size_t(count++)] = p;
  }
  void clear() { count = 0; }
  int size() const { return count; }
  bool empty() const { return count == 0; }
  const vec3& operator[](int i) const { return items[size_t(i)]; }
  const vec3* begin() const { return items.data(); }
  const vec3* end() const { return items.data() + count; }
};

// Vertex positions and triangle indices of the resX x resY grid over the unit square
// (y runs fastest). Returns false, leaving the outputs empty, when the grid is too large to
// address with 32-bit indices or to allocate sensibly.
bool buildGridArrays(int32_t resX, int32_t resY, std::vector<vec3>& positions, std::vector<uint32_t>& indices);
// Largest vertex count buildGridArrays accepts.
inline constexpr int64_t kMaxGridVertices = int64_t(1) << 24;

// What the slab test needs of a camera.
struct CameraFrame {
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
  mat4 projection{1};  // maps the view frustum to [-1, 1]
  float nearClip = 0.3f;
  float farClip = 1000;

  vec3 forward() const { return rotation * kForward; }
  // World point of viewport position (vx, vy) (0..1, bottom left first) at `distance` in front of
  // the camera along its forward axis.
  vec3 viewportToWorld(float vx, float vy, float distance) const;
};

// The eight frustum corners: viewport (0,0), (0,1), (1,1), (1,0) at the near clip distance,
// then the same at the far clip distance.
std::array<vec3, 8> frustumCorners(const CameraFrame& cam);

// Crossings of the segment start->end with the slab's top (h0 + S) and base (h0) planes, both
// stored at height h0.
void intersectEdgeWithSlab(vec3 start, vec3 end, float h0, float S, PointList& points);
// All crossings of the twelve frustum edges, in the fixed edge order.
void intersectFrustumWithSlab(const std::array<vec3, 8>& corners, float h0, float S, PointList& points);

// Each point through viewProj, divided by w.
PointList projectPointsToNdc(const mat4& viewProj, const PointList& points);
// The range matrix taking the points' x/y bounding box onto [0, 1].
mat4 mapNdcBoundingBoxToFullscreen(const PointList& ndcPoints);

struct Projector {
  vec3 position{0}, forward{0}, right{0}, up{0};
  mat4 toWorld{1};   // M: columns (r, 0), (u, 0), (-f, 0), (P, 1)
  mat4 view{1};      // V = inverse of M
  mat4 viewProj{1};  // Pc * V
};
Projector makeProjector(vec3 camPos, vec3 camForward, const mat4& camProjection, float h0, float S);

// What one camera hands the ocean shader.
struct GridCorners {
  mat4 proj{1};
  mat4 invView{1};
  std::array<vec4, 4> corners{};
};
// A ray of the corner step, for debug drawing: from a towards the crossing, t its signed length.
struct CornerRay {
  vec3 a{0}, hit{0};
  float t = 0;
};

// Why a camera got no update.
enum class GridSkip { None, NotMainCamera, NoPoints, DegenerateProjector, DegenerateBounds, NotFinite };

// The whole per-camera step after the camera checks: slab points, projector, range and the four
// corners on the base plane. Degenerate cases (no right vector, a zero-size box, anything
// non-finite) are skipped rather than handed to the shader.
GridSkip computeGridCorners(const CameraFrame& cam, float h0, float S, GridCorners& out,
                            std::array<CornerRay, 4>* rays = nullptr);
// The same from slab points already found, for a camera at camPos looking along camForward.
GridSkip computeGridCorners(const PointList& points, vec3 camPos, vec3 camForward, const mat4& camProjection, float h0,
                            float S, GridCorners& out, std::array<CornerRay, 4>* rays = nullptr);

bool isFinite(const mat4& m);
bool isFinite(vec4 v);

}  // namespace iw::ocean
