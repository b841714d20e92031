#version 300 es
// The water: wave normals refined by two scrolling normal maps, the lit deep-water colour,
// a Fresnel-weighted sky reflection, the sun's glitter, foam on the crests and a lighter,
// clearer tint where the water over something is shallow.
#include "include/common.glsl"
#include "ocean_waves.glsl"

in vec3 v_world;
in vec2 v_slope;
in vec3 v_body;
in vec3 v_fade;
out vec4 fragColor;

uniform sampler2D iw_cameraDepthNormals;

uniform vec4 qv_LightDir;
uniform sampler2D qv_NormalMap0;
uniform sampler2D qv_NormalMap1;
uniform sampler2D qv_FoamMap;
uniform vec4 qv_NormalMap0_tiling;
uniform vec4 qv_NormalMap1_tiling;
uniform vec4 qv_FoamMap_tiling;
uniform vec4 qv_ShallowColor;
uniform vec4 qv_DeepWaterColor;
uniform float qv_FoamAmount;
uniform float qv_Opacity;

vec2 tiled(vec4 tiling, vec2 p) { return p * tiling.xy + tiling.zw; }

// Negative slope (-dh/du, -dh/dv) stored in a tangent-space normal map.
vec2 mapSlope(sampler2D map, vec2 uv) {
  vec3 n = texture(map, uv).xyz * 2.0 - 1.0;
  return n.xy / max(n.z, 0.2);
}

vec3 skyColour(vec3 dir, bool fine) {
  // Reflections that point below the horizon see the sky mirrored by the next wave.
  if (fine) return iw_skyColor(vec3(dir.x, abs(dir.y), dir.z));
  // The gradient alone: the sun's glitter below stands in for its disc and halo.
  return mix(iw_skyHorizon, iw_skyTop, sqrt(clamp(abs(dir.y), 0.0, 1.0)));
}

void main() {
  vec3 toEye = iw_cameraPos - v_world;
  vec3 V = normalize(toEye);
  vec3 L = normalize(qv_LightDir.xyz + vec3(0.0, 1e-6, 0.0));
#ifdef OCEAN_COARSE
  const bool fine = false;
#else
  const bool fine = true;
#endif
  float fogged = v_fade.x;

  float detail = v_fade.y;
  vec2 d = mapSlope(qv_NormalMap0, tiled(qv_NormalMap0_tiling, v_world.xz));
  // One map at low detail, a little stronger so the surface keeps its texture.
  d = fine ? d + mapSlope(qv_NormalMap1, tiled(qv_NormalMap1_tiling, v_world.xz)) : d * 1.15;
  vec3 N = normalize(vec3(-v_slope.x + d.x * detail, 1.0, -v_slope.y + d.y * detail));
  // Never let a normal face away from the eye (grazing views of steep faces).
  float nv = dot(N, V);
  if (nv < 0.02) N = normalize(N + V * (0.02 - nv));
  nv = max(dot(N, V), 0.0);

  // Water body, lit per vertex.
  vec3 body = v_body;

  // Shallow water over something: clearer and greener (needs the camera's depth texture).
  float alpha = qv_Opacity;
  vec2 screenUv = gl_FragCoord.xy * iw_screenSize.zw;
  vec4 dn = texture(iw_cameraDepthNormals, screenUv);
  float sceneDepth01 = iw_decodeDepth(dn.ba);
  float far = iw_clipPlanes.y;
  vec3 forward = -vec3(iw_view[0][2], iw_view[1][2], iw_view[2][2]);
  float surfaceDepth = dot(-toEye, forward);
  // Only what lies under the surface, closer than the far plane, gets the shallow tint.
  if (sceneDepth01 > 0.0 && sceneDepth01 < 0.999 && sceneDepth01 * far > surfaceDepth) {
    float thickness = sceneDepth01 * far - surfaceDepth;
    float t = clamp(thickness / 5.0, 0.0, 1.0);
    vec3 shallow = qv_ShallowColor.rgb * (0.25 + 0.75 * clamp(L.y, 0.0, 1.0));
    body = mix(shallow * 1.2 + qv_DeepWaterColor.rgb, body, t);
    alpha = mix(0.5, 0.97, sqrt(t));
  }

  // Sky reflection, weighted by Fresnel (Schlick, water's 0.02 at normal incidence).
  float m = 1.0 - nv;
  float m2 = m * m;
  float fresnel = 0.02 + 0.98 * (m2 * m2 * m);
  vec3 R = reflect(-V, N);
  vec3 colour = mix(body, skyColour(R, fine), fresnel);

  // The sun: a tight glitter highlight over a broad sheen (both powers of one logarithm).
  vec3 H = normalize(L + V);
  float lnh = log2(max(dot(N, H), 1e-6));
  float spec = exp2(lnh * 2400.0) * 40.0 + exp2(lnh * 160.0) * 0.5;
  colour += iw_sunColor * spec * fresnel * 4.0 * smoothstep(-0.02, 0.08, L.y);

  // Foam: on the highest crests only, in patches (a second, much larger sampling of the foam
  // map breaks the long crests up), plus faint streaks everywhere.
  float sumScales = ((qv_WaveScales.x + qv_WaveScales.y) + qv_WaveScales.z) + qv_WaveScales.w;
  float crest = clamp((v_world.y - qv_OceanPosition) / max(sumScales, 1e-4), 0.0, 1.0);
  vec2 fuv = tiled(qv_FoamMap_tiling, v_world.xz);
  float foamTex = texture(qv_FoamMap, fuv).r;
  float patches = fine ? smoothstep(0.15, 0.6, texture(qv_FoamMap, fuv * 0.11 + vec2(0.37, 0.61)).r) : 0.6;
  float crestFoam = smoothstep(0.72, 1.0, crest) * patches;
  float foam = clamp((crestFoam * (0.2 + 1.3 * foamTex) + foamTex * foamTex * 0.04) * qv_FoamAmount, 0.0, 1.0);
  foam *= v_fade.z;
  vec3 foamLit = vec3(0.92, 0.96, 1.0) * (iw_ambient + iw_sunColor * (0.35 + 0.65 * max(dot(N, L), 0.0)));
  colour = mix(colour, foamLit, foam);
  alpha = max(alpha, foam);

  vec3 haze = iw_fogParams.x > 0.5 ? iw_fogColor : iw_skyHorizon;
  colour = mix(haze, colour, fogged);

  // Grazing views see mostly reflection: the water there is opaque.
  alpha = mix(alpha, 1.0, max(fresnel, 1.0 - fogged));
  fragColor = vec4(colour, alpha);
}
