#version 300 es
// The water: wave normals refined by two scrolling normal maps, the lit deep-water colour,
// a Fresnel-weighted sky reflection, the sun's glitter, foam on the crests and a lighter,
// clearer tint where the water over something is shallow.
#include "include/common.glsl"
#include "ocean_waves.glsl"

in vec3 v_world;
in vec2 v_slope;
out vec4 fragColor;

uniform sampler2D iw_cameraDepthNormals;

uniform vec4 qv_LightDir;
uniform vec4 qv_DeepWaterColor;
uniform sampler2D qv_NormalMap0;
uniform sampler2D qv_NormalMap1;
uniform sampler2D qv_FoamMap;
uniform vec4 qv_NormalMap0_tiling;
uniform vec4 qv_NormalMap1_tiling;
uniform vec4 qv_FoamMap_tiling;
uniform vec4 qv_ShallowColor;
uniform float qv_NormalStrength;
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
  float dist = length(toEye);
  vec3 V = toEye / max(dist, 1e-4);
  vec3 L = normalize(qv_LightDir.xyz + vec3(0.0, 1e-6, 0.0));
  float sunUp = clamp(L.y, 0.0, 1.0);
  bool fine = iw_quality.x > 0.5;

  // Detail normals fade out in the distance, where they would only shimmer.
  float detail = qv_NormalStrength * mix(1.0, 0.25, clamp(dist / 350.0, 0.0, 1.0));
  vec2 slope = v_slope;
  vec2 d = mapSlope(qv_NormalMap0, tiled(qv_NormalMap0_tiling, v_world.xz));
  // One map at low detail, a little stronger so the surface keeps its texture.
  d = fine ? d + mapSlope(qv_NormalMap1, tiled(qv_NormalMap1_tiling, v_world.xz)) : d * 1.15;
  vec3 N = normalize(vec3(-slope.x + d.x * detail, 1.0, -slope.y + d.y * detail));
  // Never let a normal face away from the eye (grazing views of steep faces).
  float nv = dot(N, V);
  if (nv < 0.02) N = normalize(N + V * (0.02 - nv));
  nv = max(dot(N, V), 0.0);

  // Crest height 0..1 within the wave slab drives foam and the lighter wave tops.
  float sumScales = ((qv_WaveScales.x + qv_WaveScales.y) + qv_WaveScales.z) + qv_WaveScales.w;
  float crest = clamp((v_world.y - qv_OceanPosition) / max(sumScales, 1e-4), 0.0, 1.0);

  // Water body: the lit deep colour, lifted towards the shallow colour where light passes
  // through the thin tops of the waves.
  vec3 deep = qv_DeepWaterColor.rgb;
  vec3 shallow = qv_ShallowColor.rgb * (0.25 + 0.75 * sunUp);
  float through = pow(max(dot(-V, vec3(-L.x, 0.0, -L.z)) * 0.5 + 0.5, 0.0), 3.0);
  vec3 body = deep + shallow * (crest * crest * (0.35 + 0.65 * through) * 0.6);
  body += deep * iw_ambient * 0.3;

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
    body = mix(shallow * 1.2 + deep, body, t);
    alpha = mix(0.5, 0.97, sqrt(t));
  }

  // Sky reflection, weighted by Fresnel (Schlick, water's 0.02 at normal incidence).
  float fresnel = 0.02 + 0.98 * pow(1.0 - nv, 5.0);
  vec3 R = reflect(-V, N);
  vec3 colour = mix(body, skyColour(R, fine), fresnel);

  // The sun: a tight glitter highlight over a broad sheen.
  vec3 H = normalize(L + V);
  float nh = max(dot(N, H), 0.0);
  float spec = pow(nh, 2400.0) * 40.0 + pow(nh, 160.0) * 0.5;
  colour += iw_sunColor * spec * fresnel * 4.0 * smoothstep(-0.02, 0.08, L.y);

  // Foam: on the highest crests only, in patches (a second, much larger sampling of the foam
  // map breaks the long crests up), plus faint streaks everywhere.
  vec2 fuv = tiled(qv_FoamMap_tiling, v_world.xz);
  float foamTex = texture(qv_FoamMap, fuv).r;
  float patches = fine ? smoothstep(0.15, 0.6, texture(qv_FoamMap, fuv * 0.11 + vec2(0.37, 0.61)).r) : 0.6;
  float crestFoam = smoothstep(0.72, 1.0, crest) * patches;
  float foam = clamp((crestFoam * (0.2 + 1.3 * foamTex) + foamTex * foamTex * 0.04) * qv_FoamAmount, 0.0, 1.0);
  foam *= mix(1.0, 0.3, clamp(dist / 500.0, 0.0, 1.0));
  vec3 foamLit = vec3(0.92, 0.96, 1.0) * (iw_ambient + iw_sunColor * (0.35 + 0.65 * max(dot(N, L), 0.0)));
  colour = mix(colour, foamLit, foam);
  alpha = max(alpha, foam);

  // Towards the horizon the sea fades into the sky's haze (or the scene's fog).
  float fogged;
  vec3 haze;
  if (iw_fogParams.x > 1.5) {
    float k = iw_fogParams.w * dist;
    fogged = exp(-k * k);
    haze = iw_fogColor;
  } else if (iw_fogParams.x > 0.5) {
    fogged = clamp((iw_fogParams.z - dist) / max(iw_fogParams.z - iw_fogParams.y, 1e-4), 0.0, 1.0);
    haze = iw_fogColor;
  } else {
    fogged = exp(-dist * 0.0009);
    haze = iw_skyHorizon;
  }
  colour = mix(haze, colour, fogged);

  // Grazing views see mostly reflection: the water there is opaque.
  alpha = mix(alpha, 1.0, max(fresnel, 1.0 - fogged));
  fragColor = vec4(colour, alpha);
}
