// Value noise and a few octaves of it, 0..1, for procedural effects.
float iw_hash(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float iw_noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(iw_hash(i + vec3(0, 0, 0)), iw_hash(i + vec3(1, 0, 0)), f.x),
                 mix(iw_hash(i + vec3(0, 1, 0)), iw_hash(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(iw_hash(i + vec3(0, 0, 1)), iw_hash(i + vec3(1, 0, 1)), f.x),
                 mix(iw_hash(i + vec3(0, 1, 1)), iw_hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float iw_fbm(vec3 x) {
  float v = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) {
    v += a * iw_noise(x);
    x = x * 2.03 + vec3(1.7, 9.2, 3.1);
    a *= 0.5;
  }
  return v / 0.9375;
}
