// The ocean's wave sum, shared by the water, the caustics and the height read-back test.
// It must stay the same function as Ocean::GetHeightAt: four directional waves
//   h(p) = h0 + sum_i A_i * s_i^e_i,  s_i = 0.5 * sin(k_i * (d_i . p + o_i)) + 0.5
// with the per-wave values the ocean publishes every frame.
uniform float qv_OceanPosition;
uniform vec4 qv_WaveScales;
uniform vec4 qv_WaveLengths;
uniform vec4 qv_WaveExponents;
uniform vec4 qv_WaveOffsets;
uniform vec4 qv_WaveDirection01;
uniform vec4 qv_WaveDirection23;
uniform vec4 qv_WaveConstants;
uniform vec4 qv_WaveDerivativeConstants;

// Phases k_i * (d_i . p + o_i) of the four waves at world (x, z).
vec4 qvWavePhases(vec2 p) {
  vec4 dp = vec4(qv_WaveDirection01.x * p.x + qv_WaveDirection01.y * p.y,
                 qv_WaveDirection01.z * p.x + qv_WaveDirection01.w * p.y,
                 qv_WaveDirection23.x * p.x + qv_WaveDirection23.y * p.y,
                 qv_WaveDirection23.z * p.x + qv_WaveDirection23.w * p.y);
  return (dp + qv_WaveOffsets) * qv_WaveConstants;
}

// Each wave's 0..1 shape value; never below 0 so pow stays defined.
vec4 qvWaveShapes(vec4 phases) {
  return max(sin(phases) * 0.5 + 0.5, vec4(0.0));
}

// Height above the still-water level (0 .. sum of the scales).
float qvWaveRise(vec2 p) {
  vec4 h = qv_WaveScales * pow(qvWaveShapes(qvWavePhases(p)), qv_WaveExponents);
  return ((h.x + h.y) + h.z) + h.w;
}

float qvWaveHeight(vec2 p) {
  return qvWaveRise(p) + qv_OceanPosition;
}

// Slope (dh/dx, dh/dz) of the wave sum: sum c_i * s_i^(e_i - 1) * cos(phi_i) * d_i.
vec2 qvWaveSlope(vec2 p) {
  vec4 phi = qvWavePhases(p);
  vec4 s = qvWaveShapes(phi);
  // s^(e-1) with e = 1 is 1 even where s is 0.
  vec4 f = qv_WaveDerivativeConstants * pow(max(s, vec4(1e-6)), max(qv_WaveExponents - 1.0, vec4(0.0))) * cos(phi);
  return vec2(dot(f, vec4(qv_WaveDirection01.x, qv_WaveDirection01.z, qv_WaveDirection23.x, qv_WaveDirection23.z)),
              dot(f, vec4(qv_WaveDirection01.y, qv_WaveDirection01.w, qv_WaveDirection23.y, qv_WaveDirection23.w)));
}

// World normal of the wave surface.
vec3 qvWaveNormal(vec2 p) {
  vec2 g = qvWaveSlope(p);
  return normalize(vec3(-g.x, 1.0, -g.y));
}

// Height (qvWaveHeight) and slope (qvWaveSlope) together, each wave's sine, cosine and power
// worked out once: s^e = s^(e - 1) * s. The grid's vertices need both.
float qvWaveHeightAndSlope(vec2 p, out vec2 slope) {
  vec4 phi = qvWavePhases(p);
  vec4 s = qvWaveShapes(phi);
  vec4 se1 = pow(max(s, vec4(1e-6)), max(qv_WaveExponents - 1.0, vec4(0.0)));
  vec4 h = qv_WaveScales * (se1 * s);
  vec4 f = qv_WaveDerivativeConstants * se1 * cos(phi);
  slope = vec2(dot(f, vec4(qv_WaveDirection01.x, qv_WaveDirection01.z, qv_WaveDirection23.x, qv_WaveDirection23.z)),
               dot(f, vec4(qv_WaveDirection01.y, qv_WaveDirection01.w, qv_WaveDirection23.y, qv_WaveDirection23.w)));
  return ((h.x + h.y) + h.z) + h.w + qv_OceanPosition;
}
