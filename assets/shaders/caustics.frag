#version 300 es
// Light patterns on whatever lies under the water: each pixel's world position is rebuilt
// from the camera's depth, and below the wave surface two scrolling patterns are laid on it,
// strongest on surfaces that face up, fading with depth and with the sun's height.
#include "include/common.glsl"
#include "ocean_waves.glsl"

in vec2 v_uv;
out vec4 fragColor;

uniform sampler2D u_mainTex;
uniform sampler2D iw_cameraDepthNormals;
uniform sampler2D qv_Pattern0;
uniform sampler2D qv_Pattern1;
uniform vec4 qv_Pattern0_tiling;
uniform vec4 qv_Pattern1_tiling;
uniform vec4 qv_ViewSpaceUpDir;
uniform float qv_ZenithScalar;
uniform mat4 qv_InvViewProj;
uniform vec4 qv_CausticsColor;
uniform float qv_CausticsStrength;
uniform float qv_CausticsFadeDepth;

vec3 unproject(vec2 ndc, float z) {
  vec4 p = qv_InvViewProj * vec4(ndc, z, 1.0);
  return p.xyz / p.w;
}

void main() {
  vec4 scene = texture(u_mainTex, v_uv);
  vec4 dn = texture(iw_cameraDepthNormals, v_uv);
  float depth01 = iw_decodeDepth(dn.ba);
  // No depth (a camera without the depth texture) or the sky: nothing to light.
  if (depth01 <= 0.0 || depth01 >= 0.999 || qv_ZenithScalar <= 0.0) {
    fragColor = scene;
    return;
  }
  vec2 ndc = v_uv * 2.0 - 1.0;
  // The depth is the view distance over the far plane's: walk that fraction of the way from
  // the eye to the far plane. The eye is where the inverse takes clip-space "infinity".
  vec4 eyeH = qv_InvViewProj * vec4(0.0, 0.0, 1.0, 0.0);
  vec3 eye = eyeH.xyz / eyeH.w;
  vec3 world = mix(eye, unproject(ndc, 1.0), depth01);
  float below = qvWaveHeight(world.xz) - world.y;
  if (below <= 0.02) {
    fragColor = scene;
    return;
  }
  vec3 viewNormal = iw_decodeViewNormal(dn.rg);
  float facing = clamp(dot(viewNormal, qv_ViewSpaceUpDir.xyz), 0.0, 1.0);

  float p0 = texture(qv_Pattern0, world.xz * qv_Pattern0_tiling.xy + qv_Pattern0_tiling.zw).r;
  float p1 = texture(qv_Pattern1, world.xz * qv_Pattern1_tiling.xy + qv_Pattern1_tiling.zw).r;
  // Where the two moving patterns cross, the light gathers: their minimum keeps the sharp
  // lines and loses the even grid either pattern alone would show.
  float light = min(p0, p1) * 1.6 + p0 * p1 * 0.6;
  float fade = exp(-below / max(qv_CausticsFadeDepth, 0.01)) * smoothstep(0.02, 0.4, below);
  vec3 add = qv_CausticsColor.rgb * (light * fade * (0.35 + 0.65 * facing) * qv_ZenithScalar * qv_CausticsStrength);
  fragColor = vec4(scene.rgb + add * max(scene.rgb, vec3(0.15)), scene.a);
}
