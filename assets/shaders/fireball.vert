#version 300 es
// The fireball: a sphere that swells with _Range and boils with noise rising through it.
#include "include/common.glsl"
#include "include/noise.glsl"
in vec3 a_position;
in vec3 a_normal;
uniform vec4 _Range;  // x: grows by 2 per second from 0
out vec3 v_worldPos;
out vec3 v_normal;
out float v_heat;
void main() {
  float t = iw_time.x;
  vec3 dir = normalize(a_position);
  float boil = iw_fbm(dir * 2.5 + vec3(0.0, -t * 2.0, t * 0.7));
  float swell = 1.0 + 0.35 * _Range.x;
  vec3 p = a_position * swell + a_normal * (boil - 0.45) * 0.6 * swell;
  vec4 wp = iw_model * vec4(p, 1.0);
  v_worldPos = wp.xyz;
  v_normal = normalize(iw_normalMatrix * a_normal);
  v_heat = boil;
  gl_Position = iw_viewProj * wp;
}
