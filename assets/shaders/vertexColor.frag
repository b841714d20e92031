#version 300 es
#include "include/common.glsl"
uniform vec4 u_color;
in vec3 v_worldPos;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
  vec4 c = v_color * u_color;
  fragColor = vec4(iw_applyFog(c.rgb, v_worldPos), c.a);
}
