/*
 * Does the box arithmetic and culling tests on boxes stored as centre and half-size, so overlap
 * becomes a comparison of centre distance with summed extents, and touching counts.
 * Frustum::fromMatrix extracts the planes that Frustum::intersects then tests boxes against.
 */
#include "platform/render/Geometry.h"

#include <algorithm>

namespace iw {

bool Bounds::contains(vec3 p) const {
  const vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

void Bounds::encapsulate(vec3 p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::encapsulate(const Bounds& b) { *this = fromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

Bounds Bounds::transformed(const mat4& m) const {
  // Centre moves with the matrix; extents grow by the absolute rotation-scale part.
  const vec3 c = vec3(m * vec4(center, 1));
  const mat3 a(m);
  vec3 e(0);
  // Column i is where local axis i ends up. A box with extents 1 turned 45 degrees about z gets x
  // and y extents of about 1.414.
  for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * extents[i];
  return {c, e};
}

bool Bounds::intersects(const Bounds& b) const {
  const vec3 d = glm::abs(center - b.center);
  const vec3 s = extents + b.extents;
  return d.x <= s.x && d.y <= s.y && d.z <= s.z;
}

Frustum Frustum::fromMatrix(const mat4& m) {
  Frustum f;
  // Transposing makes t[i] a row of m. The clip test x >= -w then reads row 3 + row 0 >= 0, which
  // is a plane.
  const mat4 t = glm::transpose(m);
  f.planes[0] = t[3] + t[0];
  f.planes[1] = t[3] - t[0];
  f.planes[2] = t[3] + t[1];
  f.planes[3] = t[3] - t[1];
  f.planes[4] = t[3] + t[2];
  f.planes[5] = t[3] - t[2];
  for (auto& p : f.planes) {
    const float len = glm::length(vec3(p));
    if (len > 0) p /= len;
  }
  return f;
}

bool Frustum::intersects(const Bounds& b) const {
  for (const auto& p : planes) {
    const vec3 n(p);
    // r is the box's reach along the normal. A box outside near a frustum corner can still pass,
    // so true means "maybe visible".
    const float r = glm::dot(b.extents, glm::abs(n));
    if (glm::dot(n, b.center) + p.w < -r) return false;
  }
  return true;
}

}  // namespace iw
