#version 300 es
// A fireball: the sphere swells with _Range and boils with a moving noise.
#include "include/common.glsl"
#include "include/noise.glsl"
in vec3 a_position;
in vec3 a_normal;
uniform vec4 _Range;  // x grows by 2 per second
out vec3 v_worldPos;
out vec3 v_normal;
out float v_heat;
void main() {
  float t = iw_time.x;
  float n = iw_fbm(a_position * 3.0 + vec3(0.0, -t * 1.5, 0.0));
  vec3 p = a_position * (1.0 + 0.15 * _Range.x) + a_normal * n * 0.35;
  vec4 wp = iw_model * vec4(p, 1.0);
  v_worldPos = wp.xyz;
  v_normal = normalize(iw_normalMatrix * a_normal);
  v_heat = n;
  gl_Position = iw_viewProj * wp;
}
