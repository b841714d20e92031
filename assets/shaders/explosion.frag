#version 300 es
#include "include/common.glsl"
uniform vec4 _ChannelFactor;  // weights of the three flame colours, summing to 1
uniform float _ClipRange;     // falls from 1: the fireball burns away from its cool parts
uniform vec4 u_color;
in vec3 v_worldPos;
in vec3 v_normal;
in float v_heat;
out vec4 fragColor;
void main() {
  float heat = clamp(v_heat, 0.0, 1.0);
  if (heat < 1.0 - clamp(_ClipRange, 0.0, 1.0) * 1.1) discard;
  vec3 flame = _ChannelFactor.r * vec3(1.0, 0.92, 0.55) + _ChannelFactor.g * vec3(1.0, 0.45, 0.08) +
               _ChannelFactor.b * vec3(0.7, 0.12, 0.02);
  vec3 v = normalize(iw_cameraPos - v_worldPos);
  float core = pow(max(dot(normalize(v_normal), v), 0.0), 1.5);
  vec3 c = flame * (0.6 + 1.2 * heat) * (0.5 + 0.8 * core) * u_color.rgb;
  float a = clamp(_ClipRange, 0.0, 1.0) * u_color.a * (0.4 + 0.6 * heat);
  fragColor = vec4(c, a);
}
