#pragma once
// Component-wise vector operations shared by the ocean and the caustics effect. Each one is
// written out so the single-precision order of operations is plain to see.
#include <cmath>

#include "platform/core/Math.h"

namespace iw {

class VectorHelpers {
 public:
  static vec2 Mul(vec2 a, vec2 b) { return {a.x * b.x, a.y * b.y}; }
  static vec4 Mul(vec4 a, vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static vec4 Div(vec4 a, vec4 b) { return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}; }
  static float Sum(vec4 v) { return ((v.x + v.y) + v.z) + v.w; }
  static vec4 Sin(vec4 v) { return {std::sin(v.x), std::sin(v.y), std::sin(v.z), std::sin(v.w)}; }
  static vec4 Pow(vec4 v, vec4 e) {
    return {std::pow(v.x, e.x), std::pow(v.y, e.y), std::pow(v.z, e.z), std::pow(v.w, e.w)};
  }
  static vec2 GetXZ(vec3 v) { return {v.x, v.z}; }
  static vec2 GetXY(vec4 v) { return {v.x, v.y}; }
  static vec2 GetZW(vec4 v) { return {v.z, v.w}; }
};

}  // namespace iw
