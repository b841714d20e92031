#version 300 es
#include "include/common.glsl"
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec4 u_mainTex_tiling;
out vec3 v_worldPos;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 wp = iw_model * vec4(a_position, 1.0);
  v_worldPos = wp.xyz;
  v_uv = a_uv * u_mainTex_tiling.xy + u_mainTex_tiling.zw;
  v_color = a_color;
  gl_Position = iw_viewProj * wp;
}
