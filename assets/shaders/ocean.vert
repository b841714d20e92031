#version 300 es
// The projected grid: grid vertex (u, v) is spread over the four corners the ocean found on
// the water for this camera, taken to world space, lifted by the waves and drawn by the
// rendering camera.
#include "include/common.glsl"
#include "ocean_waves.glsl"

in vec3 a_position;  // (u, v, 0) over the unit square

uniform mat4 qv_InvView;
uniform vec4 qv_ViewCorner0;
uniform vec4 qv_ViewCorner1;
uniform vec4 qv_ViewCorner2;
uniform vec4 qv_ViewCorner3;

out vec3 v_world;
out vec2 v_slope;  // the wave sum's slope; per vertex, the grid is fine enough for it

// A corner on the water as a homogeneous point scaled by its depth: blending these and then
// dividing keeps the grid evenly spaced on the projector's screen (dense near, sparse far)
// instead of evenly spaced on the water.
vec4 homogeneous(vec4 c) {
  float depth = max(-c.z, 1e-4);
  return vec4(c.xyz, 1.0) / depth;
}

void main() {
  vec2 uv = a_position.xy;
  vec4 bottom = mix(homogeneous(qv_ViewCorner0), homogeneous(qv_ViewCorner1), uv.x);
  vec4 top = mix(homogeneous(qv_ViewCorner3), homogeneous(qv_ViewCorner2), uv.x);
  vec4 h = mix(bottom, top, uv.y);
  vec3 view = h.xyz / h.w;
  vec3 world = (qv_InvView * vec4(view, 1.0)).xyz;
  vec2 slope;
  world.y = qvWaveHeightAndSlope(world.xz, slope);
  v_world = world;
  v_slope = slope;
  gl_Position = iw_viewProj * vec4(world, 1.0);
}
