#version 300 es
// The projected grid: grid vertex (u, v) is spread over the four corners the ocean found on
// the water for this camera, taken to world space, lifted by the waves and drawn by the
// rendering camera.
#include "include/common.glsl"
#include "ocean_waves.glsl"

in vec3 a_position;  // (u, v, 0) over the unit square

uniform mat4 qv_InvView;
uniform vec4 qv_ViewCorner0;
uniform vec4 qv_ViewCorner1;
uniform vec4 qv_ViewCorner2;
uniform vec4 qv_ViewCorner3;

uniform vec4 qv_LightDir;
uniform vec4 qv_DeepWaterColor;
uniform vec4 qv_ShallowColor;
uniform float qv_NormalStrength;

out vec3 v_world;
out vec2 v_slope;  // the wave sum's slope; per vertex, the grid is fine enough for it
// What changes slowly over the water is worked out here, per vertex, rather than per pixel:
out vec3 v_body;   // the water body's colour (deep, lifted on the crests)
out vec3 v_fade;   // how much is left after the haze, the detail normals' strength, the foam's

// A corner on the water as a homogeneous point scaled by its depth: blending these and then
// dividing keeps the grid evenly spaced on the projector's screen (dense near, sparse far)
// instead of evenly spaced on the water.
vec4 homogeneous(vec4 c) {
  float depth = max(-c.z, 1e-4);
  return vec4(c.xyz, 1.0) / depth;
}

void main() {
  vec2 uv = a_position.xy;
  vec4 bottom = mix(homogeneous(qv_ViewCorner0), homogeneous(qv_ViewCorner1), uv.x);
  vec4 top = mix(homogeneous(qv_ViewCorner3), homogeneous(qv_ViewCorner2), uv.x);
  vec4 h = mix(bottom, top, uv.y);
  vec3 view = h.xyz / h.w;
  vec3 world = (qv_InvView * vec4(view, 1.0)).xyz;
  vec2 slope;
  world.y = qvWaveHeightAndSlope(world.xz, slope);
  v_world = world;
  v_slope = slope;

  vec3 toEye = iw_cameraPos - world;
  float dist = length(toEye);
  vec3 V = toEye / max(dist, 1e-4);
  vec3 L = normalize(qv_LightDir.xyz + vec3(0.0, 1e-6, 0.0));
  float sunUp = clamp(L.y, 0.0, 1.0);
  // Crest height 0..1 within the wave slab lifts the water towards the shallow colour where
  // light passes through the thin tops of the waves.
  float sumScales = ((qv_WaveScales.x + qv_WaveScales.y) + qv_WaveScales.z) + qv_WaveScales.w;
  float crest = clamp((world.y - qv_OceanPosition) / max(sumScales, 1e-4), 0.0, 1.0);
  vec3 deep = qv_DeepWaterColor.rgb;
  vec3 shallow = qv_ShallowColor.rgb * (0.25 + 0.75 * sunUp);
  float through = max(dot(-V, vec3(-L.x, 0.0, -L.z)) * 0.5 + 0.5, 0.0);
  through = through * through * through;
  v_body = deep + shallow * (crest * crest * (0.35 + 0.65 * through) * 0.6) + deep * iw_ambient * 0.3;

  // Towards the horizon the sea fades into the sky's haze (or the scene's fog).
  float fogged;
  if (iw_fogParams.x > 1.5) {
    float k = iw_fogParams.w * dist;
    fogged = exp(-k * k);
  } else if (iw_fogParams.x > 0.5) {
    fogged = clamp((iw_fogParams.z - dist) / max(iw_fogParams.z - iw_fogParams.y, 1e-4), 0.0, 1.0);
  } else {
    fogged = exp(-dist * 0.0009);
  }
  // Detail normals fade out in the distance, where they would only shimmer; so does the foam.
  v_fade = vec3(fogged, qv_NormalStrength * mix(1.0, 0.25, clamp(dist / 350.0, 0.0, 1.0)),
                mix(1.0, 0.3, clamp(dist / 500.0, 0.0, 1.0)));
  gl_Position = iw_viewProj * vec4(world, 1.0);
}
