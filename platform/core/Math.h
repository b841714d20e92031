#pragma once
// World axes: x right, y up, z forward. Angles in degrees at the API.
// Euler (x, y, z) rotates about z first, then x, then y: R = Ry * Rx * Rz.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace iw {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using glm::quat;
using glm::mat4;
using glm::mat3;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  vec4 toVec4() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
};

inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kRight{1, 0, 0};

quat quatFromEuler(vec3 eulerDeg);
// Angles in [0, 360) like an editor shows them.
vec3 eulerFromQuat(const quat& q);
quat angleAxis(float angleDeg, vec3 axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
quat lookRotation(vec3 forward, vec3 up = kUp);
float clamp01(float v);
float lerp(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
float repeat(float t, float length);
float pingPong(float t, float length);
float deltaAngle(float current, float target);
vec3 lerp(vec3 a, vec3 b, float t);
quat slerp(const quat& a, const quat& b, float t);
float angleBetween(vec3 from, vec3 to);  // degrees, 0..180

// World-to-view: inverse of the matrix with columns (right, up, -forward, position).
mat4 viewMatrix(vec3 position, const quat& rotation);
// Projection maps the frustum to [-1, 1] on all three axes.
mat4 perspective(float fovYDeg, float aspect, float nearClip, float farClip);

}  // namespace iw
