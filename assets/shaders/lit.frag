#version 300 es
#include "include/common.glsl"
uniform sampler2D u_mainTex;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform float u_smoothness;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
  vec4 albedo = texture(u_mainTex, v_uv) * u_color * v_color;
  vec3 n = normalize(v_normal);
  // Faces seen from behind (double-sided materials) light as their front.
  if (!gl_FrontFacing) n = -n;
  vec3 c = iw_lighting(albedo.rgb, n, v_worldPos, u_smoothness) + u_emission.rgb;
  fragColor = vec4(iw_applyFog(c, v_worldPos), albedo.a);
}
