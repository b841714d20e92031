#version 300 es
#include "include/common.glsl"
in vec3 a_position;
in vec3 a_normal;
out vec3 v_viewNormal;
out float v_depth;
void main() {
  vec4 wp = iw_model * vec4(a_position, 1.0);
  vec4 vp = iw_view * wp;
  v_viewNormal = mat3(iw_view) * (iw_normalMatrix * a_normal);
  v_depth = -vp.z * iw_clipPlanes.z;
  gl_Position = iw_proj * vp;
}
