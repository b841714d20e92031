#version 300 es
// Three flame colours mixed by _ChannelFactor (weights summing to 1, taking turns over time);
// _ClipRange falls from 1 and burns the cooler parts away first, then the whole ball fades.
#include "include/common.glsl"
uniform vec4 _ChannelFactor;
uniform float _ClipRange;
uniform vec4 u_color;
in vec3 v_worldPos;
in vec3 v_normal;
in float v_heat;
out vec4 fragColor;
void main() {
  float heat = clamp(v_heat, 0.0, 1.0);
  float clipv = clamp(_ClipRange, 0.0, 1.0);
  // Negative weights (the cycle dips below zero) darken that colour's share: smoky streaks.
  vec3 flame = _ChannelFactor.r * vec3(1.0, 0.95, 0.6) + _ChannelFactor.g * vec3(1.0, 0.5, 0.1) +
               _ChannelFactor.b * vec3(0.85, 0.16, 0.03);
  flame = max(flame, vec3(0.08, 0.03, 0.01));
  if (heat < 0.85 - clipv) discard;
  vec3 v = normalize(iw_cameraPos - v_worldPos);
  float facing = max(dot(normalize(v_normal), v), 0.0);
  float core = pow(facing, 1.3);
  vec3 c = flame * (0.5 + 1.4 * heat) * (0.45 + 0.9 * core) * u_color.rgb;
  float a = u_color.a * (0.25 + 0.75 * clipv) * smoothstep(0.0, 0.35, facing + heat * 0.3);
  fragColor = vec4(c, a);
}
