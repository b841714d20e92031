#version 300 es
#include "include/common.glsl"
in vec3 v_viewNormal;
in float v_depth;
out vec4 fragColor;
void main() {
  vec3 n = normalize(v_viewNormal);
  fragColor = vec4(n.xy * 0.5 + 0.5, iw_encodeDepth(v_depth));
}
