#pragma once
// Small geometric value types shared by the renderer and whoever needs bounds or rays.
#include <cfloat>

#include "platform/core/Math.h"

namespace iw {

// Axis-aligned box: centre and half-size.
struct Bounds {
  vec3 center{0};
  vec3 extents{0};

  static Bounds fromMinMax(vec3 mn, vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  vec3 min() const { return center - extents; }
  vec3 max() const { return center + extents; }
  vec3 size() const { return extents * 2.0f; }
  bool contains(vec3 p) const;
  void encapsulate(vec3 p);
  void encapsulate(const Bounds& b);
  // The world box around this box after `m` (the eight corners transformed).
  Bounds transformed(const mat4& m) const;
  bool intersects(const Bounds& b) const;
};

struct Ray {
  vec3 origin{0};
  vec3 direction{0, 0, 1};  // unit length
  vec3 getPoint(float distance) const { return origin + direction * distance; }
};

// Six planes (xyz = inward normal, w = distance) from a view-projection matrix.
struct Frustum {
  vec4 planes[6];
  static Frustum fromMatrix(const mat4& viewProj);
  bool intersects(const Bounds& worldBox) const;
};

}  // namespace iw
