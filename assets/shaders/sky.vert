#version 300 es
#include "include/common.glsl"
in vec3 a_position;
out vec4 v_farPoint;
void main() {
  // At the far plane (depth 1), so it only fills what geometry left.
  gl_Position = vec4(a_position.xy, 1.0, 1.0);
  v_farPoint = iw_invViewProj * vec4(a_position.xy, 1.0, 1.0);
}
