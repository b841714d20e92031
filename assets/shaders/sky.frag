#version 300 es
#include "include/common.glsl"
in vec4 v_farPoint;
out vec4 fragColor;
void main() {
  vec3 p = v_farPoint.xyz / v_farPoint.w;
  vec3 d = iw_clipPlanes.w > 0.5 ? normalize(-transpose(mat3(iw_view))[2]) : normalize(p - iw_cameraPos);
  fragColor = vec4(iw_skyColor(d), 1.0);
}
