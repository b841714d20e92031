// Shared by every shader: precision, the uniforms the renderer sets on each draw, and the
// lighting, fog, sky and depth helpers. Start a shader with
//   #version 300 es
//   #include "include/common.glsl"
precision highp float;
precision highp int;

uniform mat4 iw_model;
uniform mat4 iw_view;        // world to view (view looks along -z)
uniform mat4 iw_proj;
uniform mat4 iw_viewProj;
uniform mat4 iw_invViewProj;
uniform mat3 iw_normalMatrix;
uniform vec3 iw_cameraPos;
uniform vec4 iw_time;        // t, t/20, sin t, cos t (game time)
uniform vec4 iw_screenSize;  // w, h, 1/w, 1/h of the camera's pixel rect
uniform vec4 iw_clipPlanes;  // near, far, 1/far, orthographic (0/1)

uniform vec3 iw_ambient;
uniform vec3 iw_sunDir;      // towards the sun
uniform vec3 iw_sunColor;    // colour * intensity
uniform int iw_pointCount;
uniform vec4 iw_pointPos[8];   // xyz, range
uniform vec4 iw_pointColor[8]; // rgb * intensity

uniform vec3 iw_fogColor;
uniform vec4 iw_fogParams;   // mode (0 off, 1 linear, 2 exp2), start, end, density

uniform vec3 iw_skyTop;
uniform vec3 iw_skyHorizon;
uniform vec3 iw_skyBottom;
uniform vec4 iw_sunParams;   // disc radius (radians), glow sharpness
uniform vec4 iw_quality;     // x: shader detail (0: skip the finest terms, 1: all of them)

// Sky colour seen along the unit direction `d`: a gradient with the sun's disc and halo.
vec3 iw_skyColor(vec3 d) {
  float y = d.y;
  vec3 c = y >= 0.0 ? mix(iw_skyHorizon, iw_skyTop, sqrt(clamp(y, 0.0, 1.0)))
                    : mix(iw_skyHorizon, iw_skyBottom, pow(clamp(-y, 0.0, 1.0), 0.4));
  vec3 s = normalize(iw_sunDir + vec3(0.0, 1e-6, 0.0));
  float cosA = dot(d, s);
  // The disc's edge by the cosine of the angle (the angle itself would cost an acos a pixel).
  float r = max(iw_sunParams.x, 1e-4);
  float disc = smoothstep(cos(r), cos(r * 0.85), cosA);
  // A tight bright halo and a wide faint one; no halo once the sun is well below the horizon.
  // Both powers of one logarithm.
  float k = max(iw_sunParams.y, 1.0);
  float lup = log2(max(cosA, 1e-6));
  float halo = exp2(lup * k * 64.0) * 0.35 + exp2(lup * k * 4.0) * 0.1;
  vec3 sun = iw_sunColor;
  c += sun * halo * clamp(s.y * 4.0 + 1.0, 0.0, 1.0);
  c = mix(c, vec3(1.0, 0.97, 0.9) * max(1.0, max(sun.r, max(sun.g, sun.b))), disc * step(-0.05, y));
  return c;
}

// Fog over the distance from the camera.
vec3 iw_applyFog(vec3 color, vec3 worldPos) {
  int mode = int(iw_fogParams.x + 0.5);
  if (mode == 0) return color;
  float d = length(worldPos - iw_cameraPos);
  float f;
  if (mode == 1) {
    f = clamp((iw_fogParams.z - d) / max(iw_fogParams.z - iw_fogParams.y, 1e-4), 0.0, 1.0);
  } else {
    float k = iw_fogParams.w * d;
    f = exp(-k * k);
  }
  return mix(iw_fogColor, color, f);
}

// Diffuse and Blinn-Phong specular from the sun and the point lights, plus a sky/ground
// ambient. `smoothness` 0..1 sharpens and strengthens the highlight.
vec3 iw_lighting(vec3 albedo, vec3 n, vec3 worldPos, float smoothness) {
  vec3 v = normalize(iw_cameraPos - worldPos);
  float shininess = exp2(10.0 * clamp(smoothness, 0.0, 1.0) + 1.0);
  float specK = mix(0.04, 0.9, smoothness * smoothness);
  vec3 hemi = mix(iw_ambient * 0.55, iw_ambient, n.y * 0.5 + 0.5);
  vec3 c = albedo * hemi;
  vec3 l = normalize(iw_sunDir + vec3(0.0, 1e-6, 0.0));
  float ndl = max(dot(n, l), 0.0);
  vec3 h = normalize(l + v);
  c += iw_sunColor * (albedo * ndl + specK * pow(max(dot(n, h), 0.0), shininess) * step(0.0, ndl));
  for (int i = 0; i < 8; ++i) {
    if (i >= iw_pointCount) break;
    vec3 toL = iw_pointPos[i].xyz - worldPos;
    float dist = length(toL);
    float range = max(iw_pointPos[i].w, 1e-4);
    float att = clamp(1.0 - dist / range, 0.0, 1.0);
    att *= att;
    vec3 pl = toL / max(dist, 1e-4);
    float pd = max(dot(n, pl), 0.0);
    vec3 ph = normalize(pl + v);
    c += iw_pointColor[i].rgb * att * (albedo * pd + specK * pow(max(dot(n, ph), 0.0), shininess) * step(0.0, pd));
  }
  return c;
}

// The camera's depth-normals texture (iw_cameraDepthNormals): rg = view-space normal xy * 0.5
// + 0.5, ba = linear depth 0..1 of the far plane, in two 8-bit halves.
vec2 iw_encodeDepth(float d) {
  vec2 e = fract(vec2(1.0, 255.0) * clamp(d, 0.0, 0.99999));
  e.x -= e.y / 255.0;
  return e;
}
float iw_decodeDepth(vec2 ba) { return dot(ba, vec2(1.0, 1.0 / 255.0)); }
vec3 iw_decodeViewNormal(vec2 rg) {
  vec2 xy = rg * 2.0 - 1.0;
  return vec3(xy, sqrt(max(0.0, 1.0 - dot(xy, xy))));
}
// Eye distance from a raw depth-buffer value (iw_cameraDepth), perspective cameras.
float iw_linearEyeDepth(float raw) {
  float n = iw_clipPlanes.x, f = iw_clipPlanes.y;
  float z = raw * 2.0 - 1.0;
  return 2.0 * n * f / (f + n - z * (f - n));
}
