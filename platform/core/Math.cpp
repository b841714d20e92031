/*
 * Conversions between Euler degrees, quaternions and matrices, with small scalar helpers for
 * blending and cyclic values. Angles come in as degrees and become radians just before glm is
 * called. The cyclic helpers build on repeat, and the blending ones clamp t to 0..1, so they do
 * not extrapolate.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace iw {

quat quatFromEuler(vec3 e) {
  const quat qx = glm::angleAxis(glm::radians(e.x), kRight);
  const quat qy = glm::angleAxis(glm::radians(e.y), kUp);
  const quat qz = glm::angleAxis(glm::radians(e.z), kForward);
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative angle can round to 360 itself; snapping to 0 keeps the upper
  // bound exclusive.
  if (a >= 359.9999f) a = 0;
  return a;
}

vec3 eulerFromQuat(const quat& qIn) {
  // R = Ry(y) Rx(x) Rz(z); element m[col][row] in glm.
  const mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // Row 1, column 2 of R is -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    // Both arguments carry the factor cos(x), which is positive here and cancels; near zero it
    // would leave only rounding noise.
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the remaining turn into y.
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

quat angleAxis(float angleDeg, vec3 axis) { return glm::angleAxis(glm::radians(angleDeg), glm::normalize(axis)); }

quat lookRotation(vec3 forward, vec3 up) {
  if (glm::length(forward) < 1e-6f) return quat(1, 0, 0, 0);
  const vec3 f = glm::normalize(forward);
  vec3 r = glm::cross(up, f);
  // up is parallel to f, or zero: take another axis that is not close to f.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
  r = glm::normalize(r);
  const vec3 u = glm::cross(f, r);
  mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
vec3 lerp(vec3 a, vec3 b, float t) { return a + (b - a) * clamp01(t); }
quat slerp(const quat& a, const quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }
float moveTowards(float c, float t, float d) {
  if (std::abs(t - c) <= d) return t;
  return c + (t > c ? d : -d);
}
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}
float deltaAngle(float c, float t) {
  // From 350 to 10, repeat(-340, 360) is 20. From 10 to 350 it is 340, which becomes -20.
  float d = repeat(t - c, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
float angleBetween(vec3 a, vec3 b) {
  const float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (den < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)));
}

mat4 viewMatrix(vec3 position, const quat& rotation) {
  const mat3 r = glm::mat3_cast(rotation);
  mat4 m(1.0f);
  m[0] = vec4(r[0], 0);
  m[1] = vec4(r[1], 0);
  // The view looks down -z: a point 5 units ahead gets view z = -5.
  m[2] = vec4(-r[2], 0);
  m[3] = vec4(position, 1);
  return glm::inverse(m);
}

mat4 perspective(float fovYDeg, float aspect, float n, float f) {
  return glm::perspectiveRH_NO(glm::radians(fovYDeg), aspect, n, f);
}

}  // namespace iw
