/*
 * Builds boat meshes in code, one per named style, and keeps them for reuse. A request to mesh()
 * tries its cache first, then finds the style's record and has build() lay down the hull, let the
 * builder matched by name add its superstructure, and pack the result. Parts go through one
 * Assembly, which collects shared vertex arrays and a separate index list per paint, so sub-mesh
 * numbers are BoatPaint values. The builders work in hull space, z running from stern to bow, with
 * deckAt() giving the height that deck parts stand on.
 */
#include "platform/vehicle/BoatMeshes.h"

#include <cmath>
#include <map>

namespace iw {

namespace {

constexpr float kPi = 3.14159265358979f;

// Gathers parts into one mesh with one sub-mesh per paint.
struct Assembly {
  // These arrays and uv run in parallel: a vertex pushed to one needs an entry in the others,
  // because a single index picks from all three.
  std::vector<vec3> pos, nrm;
  std::vector<vec2> uv;
  // Sized up front, so a paint that no part uses still leaves an empty sub-mesh and the later
  // paints keep their numbers.
  std::vector<std::vector<uint32_t>> subs = std::vector<std::vector<uint32_t>>(kPaintCount);

  // Appends every sub-mesh of `m` (or only `only`) as `paint`, transformed by `xf`.
  void add(const Mesh& m, const mat4& xf, int paint, int only = -1) {
    // A part's own indices start at zero, so they are shifted by the vertices gathered before it.
    // This must be read before the loop grows pos.
    const uint32_t base = uint32_t(pos.size());
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, where
    // the plain matrix would tilt them.
    const mat3 nx = glm::transpose(glm::inverse(mat3(xf)));
    for (size_t i = 0; i < m.vertexCount(); ++i) {
      pos.push_back(vec3(xf * vec4(m.positions()[i], 1)));
      // A mesh short of normals or uvs is padded with straight up and (0, 0), which keeps the
      // arrays equally long.
      nrm.push_back(i < m.normals().size() ? glm::normalize(nx * m.normals()[i]) : vec3(0, 1, 0));
      uv.push_back(i < m.uvs().size() ? m.uvs()[i] : vec2(0));
    }
    for (int s = 0; s < m.subMeshCount(); ++s) {
      // The filter drops indices only; the part's whole vertex set has already been copied by now.
      if (only >= 0 && s != only) continue;
      for (uint32_t k : m.indices(s)) subs[size_t(paint)].push_back(base + k);
    }
  }
  // Two passes are needed because add() sends everything it takes to one paint: the generator's
  // sub-mesh 0 becomes the sides and 1 the deck.
  void addHull(const HullShape& h, int deckPaint) {
    auto m = makeHull(h);
    add(*m, mat4(1), kPaintHull, 0);
    add(*m, mat4(1), deckPaint, 1);
  }
  // A six-sided solid from eight corners (a box squeezed into a wedge, a tapered cabin):
  // bottom 0-3 and top 4-7, each ring going (-x,-z) (+x,-z) (+x,+z) (-x,+z). Flat shaded.
  void solid(const vec3 c[8], int paint) {
    // The mean of the corners lies inside a convex solid, which is how each face below tells
    // outward from inward. A dented shape could put it on the wrong side of a face.
    vec3 centre(0);
    for (int i = 0; i < 8; ++i) centre += c[i];
    centre /= 8.0f;
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (auto& f : faces) {
      vec3 fc(0);
      for (int k = 0; k < 4; ++k) fc += c[f[k]];
      fc /= 4.0f;
      // Crossing the two diagonals still gives a normal when one edge of the quad has shrunk to a
      // point; it vanishes only when the face has no area.
      vec3 n = glm::cross(c[f[2]] - c[f[0]], c[f[3]] - c[f[1]]);
      if (glm::length(n) < 1e-6f) continue;  // a face collapsed to an edge
      n = glm::normalize(n);
      if (glm::dot(n, fc - centre) < 0) n = -n;
      // Each face gets four vertices of its own, since faces meeting at a corner need different
      // normals there to keep the edge hard.
      const uint32_t b = uint32_t(pos.size());
      for (int k = 0; k < 4; ++k) {
        pos.push_back(c[f[k]]);
        nrm.push_back(n);
        uv.push_back(vec2(k == 1 || k == 2 ? 1 : 0, k >= 2 ? 1 : 0));
      }
      tri(b, b + 1, b + 2, n, paint);
      tri(b, b + 2, b + 3, n, paint);
    }
  }
  void tri(uint32_t a, uint32_t b, uint32_t c, vec3 outward, int paint) {
    const vec3 f = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
    // Swapping two corners reverses the winding, so callers may list a face in either direction as
    // long as `outward` is right.
    if (glm::dot(f, outward) < 0) std::swap(b, c);
    subs[size_t(paint)].insert(subs[size_t(paint)].end(), {a, b, c});
  }
  // An axis-aligned box by centre and size.
  void box(vec3 centre, vec3 size, int paint) { taper(centre, size, 1, 1, 0, paint); }
  // A box whose top is scaled (sx, sz) and slid back by `lean` along z: cabins, windshields.
  void taper(vec3 centre, vec3 size, float topX, float topZ, float lean, int paint) {
    // The top is scaled about the centre first and then slid toward the stern. A part 0.12 long
    // with topZ 1 and lean 0.28 has its base at z -0.06..0.06 and its top at -0.34..-0.22 from the
    // centre.
    const vec3 h = size * 0.5f;
    vec3 c[8];
    const float xs[4] = {-1, 1, 1, -1}, zs[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      c[i] = centre + vec3(xs[i] * h.x, -h.y, zs[i] * h.z);
      c[i + 4] = centre + vec3(xs[i] * h.x * topX, h.y, zs[i] * h.z * topZ - lean);
    }
    solid(c, paint);
  }
  // A ram: a wedge pointing forward (+z) from `back`, `length` long.
  void ram(vec3 back, float width, float height, float length, int paint) {
    // The far end keeps a 0.1 wide tip rather than a point, so the front face does not collapse.
    // Its upper edge stops at 85% of the length, which makes the nose slope forward to its lower
    // edge.
    const float w = width * 0.5f, h = height * 0.5f;
    const vec3 c[8] = {back + vec3(-w, -h, 0), back + vec3(w, -h, 0), back + vec3(0.05f, -h * 0.2f, length),
                       back + vec3(-0.05f, -h * 0.2f, length), back + vec3(-w, h, 0), back + vec3(w, h, 0),
                       back + vec3(0.05f, h * 0.2f, length * 0.85f), back + vec3(-0.05f, h * 0.2f, length * 0.85f)};
    solid(c, paint);
  }
  // A cylinder by centre, radius and length along `axis` (0 x, 1 y, 2 z).
  void cylinder(vec3 centre, float radius, float length, int axis, int paint, int segments = 16) {
    auto m = makeCylinder(radius, length, segments);
    mat4 xf = glm::translate(mat4(1), centre);
    // The cylinder stands along y as generated, so axis 1 needs no turn; these rotations carry +y
    // onto +x and +z.
    if (axis == 0) xf = xf * glm::rotate(mat4(1), -kPi / 2, vec3(0, 0, 1));
    if (axis == 2) xf = xf * glm::rotate(mat4(1), kPi / 2, vec3(1, 0, 0));
    add(*m, xf, paint);
  }

  // Moves the gathered arrays out, so an Assembly can be finished only once.
  std::shared_ptr<Mesh> finish(const std::string& name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->setPositions(std::move(pos));
    m->setNormals(std::move(nrm));
    m->setUvs(std::move(uv));
    m->setSubMeshCount(kPaintCount);
    for (int s = 0; s < kPaintCount; ++s) m->setIndices(std::move(subs[size_t(s)]), s);
    m->recalculateBounds();
    return m;
  }
};

HullShape hull(float length, float beam, float depth, float freeboard, float bow, float stern) {
  HullShape h;
  h.length = length;
  h.beam = beam;
  h.depth = depth;
  h.freeboard = freeboard;
  h.bowTaper = bow;
  h.sternTaper = stern;
  h.sections = 16;
  h.ribSegments = 6;
  return h;
}

// Deck height of a hull at a position along it (t = 0 stern, 1 bow), as the hull generator
// shapes it.
float deckAt(const HullShape& h, float z) {
  // The deck rises with the square of t, from the freeboard at the stern to 1.35 times it at the
  // bow. For length 5.4, freeboard 0.45 and z 0.6, t is 0.611 and the height about 0.509.
  const float t = z / h.length + 0.5f;
  return h.freeboard * (1 + 0.35f * t * t);
}

// The entries are positional: name, hull, then the hull, deck, accent, dark and metal colours. A
// new style also needs a row in kStyleBuilders, or it gets the brute's superstructure.
std::vector<BoatStyle> makeStyles() {
  auto c = [](float r, float g, float b) { return Color(r, g, b, 1); };
  std::vector<BoatStyle> s;
  s.push_back({"speedboat", hull(5.4f, 2.0f, 0.55f, 0.45f, 0.08f, 0.85f), c(0.95f, 0.95f, 0.93f), c(0.62f, 0.42f, 0.24f),
               c(0.86f, 0.1f, 0.08f), c(0.08f, 0.12f, 0.16f), c(0.7f, 0.72f, 0.75f)});
  s.push_back({"gunboat", hull(6.0f, 2.4f, 0.65f, 0.5f, 0.12f, 0.85f), c(0.32f, 0.42f, 0.32f), c(0.45f, 0.46f, 0.42f),
               c(0.66f, 0.62f, 0.44f), c(0.1f, 0.12f, 0.1f), c(0.3f, 0.32f, 0.34f)});
  s.push_back({"hovercraft", hull(5.6f, 3.0f, 0.3f, 0.35f, 0.6f, 1.0f), c(0.12f, 0.12f, 0.13f), c(0.95f, 0.55f, 0.08f),
               c(0.98f, 0.82f, 0.1f), c(0.1f, 0.14f, 0.2f), c(0.55f, 0.57f, 0.6f)});
  s.push_back({"armoured", hull(6.2f, 2.8f, 0.7f, 0.55f, 0.2f, 0.9f), c(0.24f, 0.32f, 0.44f), c(0.3f, 0.33f, 0.36f),
               c(0.16f, 0.22f, 0.3f), c(0.06f, 0.08f, 0.1f), c(0.62f, 0.64f, 0.66f)});
  s.push_back({"raider", hull(5.0f, 2.1f, 0.55f, 0.45f, 0.1f, 0.8f), c(0.5f, 0.07f, 0.06f), c(0.12f, 0.1f, 0.1f),
               c(0.9f, 0.75f, 0.2f), c(0.06f, 0.05f, 0.05f), c(0.55f, 0.55f, 0.55f)});
  s.push_back({"ironclad", hull(6.6f, 3.0f, 0.75f, 0.6f, 0.18f, 0.9f), c(0.18f, 0.14f, 0.22f), c(0.26f, 0.24f, 0.26f),
               c(0.95f, 0.75f, 0.12f), c(0.05f, 0.05f, 0.06f), c(0.4f, 0.4f, 0.42f)});
  s.push_back({"interceptor", hull(5.6f, 1.8f, 0.5f, 0.4f, 0.06f, 0.8f), c(0.95f, 0.45f, 0.08f), c(0.15f, 0.15f, 0.16f),
               c(0.08f, 0.08f, 0.09f), c(0.05f, 0.07f, 0.1f), c(0.75f, 0.75f, 0.78f)});
  s.push_back({"brute", hull(6.8f, 3.2f, 0.8f, 0.6f, 0.3f, 0.95f), c(0.4f, 0.36f, 0.2f), c(0.3f, 0.26f, 0.18f),
               c(0.7f, 0.15f, 0.1f), c(0.08f, 0.07f, 0.05f), c(0.5f, 0.48f, 0.45f)});
  return s;
}

// One builder per style: the superstructure on the hull, which build() has already added.
void speedboat(Assembly& a, const HullShape& h) {
  const float L = h.length, B = h.beam;
  const float d = deckAt(h, -0.4f);
  a.box({0, deckAt(h, 0.6f) + 0.03f, 0.6f}, {0.35f, 0.06f, L * 0.6f}, kPaintAccent);        // racing stripe
  a.taper({0, d + 0.3f, -0.2f}, {B * 0.62f, 0.6f, 1.3f}, 0.8f, 0.55f, 0.25f, kPaintAccent); // cockpit
  a.taper({0, d + 0.72f, 0.35f}, {B * 0.56f, 0.3f, 0.12f}, 0.95f, 1, 0.28f, kPaintDark);   // windshield
  // The stern lies at z -2.7 and this box spans -3.025 to -2.675, so it bites slightly into the
  // hull instead of leaving a gap.
  a.box({0, deckAt(h, -L * 0.5f) + 0.2f, -L * 0.5f - 0.15f}, {0.45f, 0.9f, 0.35f}, kPaintDark);  // outboard
  a.box({0, deckAt(h, -L * 0.5f) + 0.7f, -L * 0.5f - 0.1f}, {0.5f, 0.3f, 0.5f}, kPaintAccent);
  for (float side : {-1.0f, 1.0f})  // chrome grab rails
    a.cylinder({side * B * 0.36f, deckAt(h, 0.9f) + 0.12f, 0.9f}, 0.03f, 1.6f, 2, kPaintMetal, 8);
}

void gunboat(Assembly& a, const HullShape& h) {
  const float B = h.beam;
  const float d = deckAt(h, -0.6f);
  a.taper({0, d + 0.45f, -0.6f}, {B * 0.6f, 0.9f, 1.8f}, 0.85f, 0.8f, 0.1f, kPaintAccent);   // wheelhouse
  a.box({0, d + 0.65f, 0.32f}, {B * 0.52f, 0.22f, 0.05f}, kPaintDark);                       // windows
  // Spans d + 0.8 to d + 1.8, so its foot is sunk 0.1 into the wheelhouse roof at d + 0.9.
  a.cylinder({0, d + 1.3f, -0.9f}, 0.06f, 1.0f, 1, kPaintMetal);                             // mast
  a.box({0, d + 1.7f, -0.9f}, {0.8f, 0.05f, 0.05f}, kPaintMetal);
  const float db = deckAt(h, 1.6f);
  a.cylinder({0, db + 0.2f, 1.6f}, 0.5f, 0.4f, 1, kPaintMetal, 20);                          // turret
  a.taper({0, db + 0.5f, 1.6f}, {0.7f, 0.25f, 0.7f}, 0.8f, 0.8f, 0, kPaintMetal);
  // Runs from z 1.75 to 3.05: the rear end is hidden inside the turret cap and the muzzle just
  // clears the bow at 3.0.
  a.cylinder({0, db + 0.5f, 2.4f}, 0.08f, 1.3f, 2, kPaintDark);                              // barrel
  a.cylinder({0, deckAt(h, -2.4f) + 0.25f, -2.4f}, 0.25f, 0.5f, 1, kPaintMetal);             // aft gun
  a.cylinder({0, deckAt(h, -2.4f) + 0.4f, -2.9f}, 0.05f, 0.8f, 2, kPaintDark);
}

void hovercraft(Assembly& a, const HullShape& h) {
  // Low and wide: the black hull reads as the skirt.
  const float L = h.length, B = h.beam;
  const float d = deckAt(h, 0.3f);
  a.taper({0, d + 0.4f, 0.5f}, {B * 0.6f, 0.8f, 2.2f}, 0.8f, 0.7f, 0.2f, kPaintAccent);     // cabin
  a.taper({0, d + 0.62f, 1.55f}, {B * 0.5f, 0.34f, 0.1f}, 0.9f, 1, 0.25f, kPaintDark);      // windshield
  for (float side : {-1.0f, 1.0f}) {
    const vec3 fan(side * B * 0.24f, d + 0.8f, -L * 0.36f);
    a.cylinder(fan, 0.62f, 0.35f, 2, kPaintMetal, 24);   // duct
    // Slightly longer than the duct, so its dark ends stand 0.01 proud; at equal length the two
    // end caps would share a plane and flicker.
    a.cylinder(fan, 0.5f, 0.37f, 2, kPaintDark, 24);     // opening
    a.box(fan + vec3(0, 0, -0.3f), {0.06f, 1.1f, 0.3f}, kPaintAccent);  // rudder vane
    a.box(fan + vec3(0, -0.6f, 0.1f), {0.25f, 0.5f, 0.3f}, kPaintMetal); // pylon
  }
}

void armoured(Assembly& a, const HullShape& h) {
  const float L = h.length, B = h.beam;
  const float d = deckAt(h, 0);
  for (float side : {-1.0f, 1.0f})  // armour belts along both sides
    a.taper({side * B * 0.47f, 0.2f, -0.2f}, {0.12f, 0.5f, L * 0.66f}, 1, 0.9f, 0, kPaintAccent);
  a.taper({0, d + 0.4f, -0.5f}, {B * 0.7f, 0.8f, 2.4f}, 0.7f, 0.7f, 0.1f, kPaintAccent);     // casemate
  a.box({0, d + 0.6f, 0.45f}, {B * 0.4f, 0.08f, 0.05f}, kPaintDark);                          // vision slit
  a.cylinder({0, d + 0.9f, -0.6f}, 0.35f, 0.3f, 1, kPaintMetal);                             // cupola
  // Starts inside the hull at z 2.604 and ends at 3.704, about 0.6 ahead of the bow at 3.1.
  a.ram({0, 0.05f, L * 0.42f}, B * 0.5f, 0.6f, 1.1f, kPaintMetal);                          // ram prow
  a.box({0, deckAt(h, -L * 0.45f) + 0.25f, -L * 0.45f}, {B * 0.5f, 0.5f, 0.4f}, kPaintDark);
}

void raider(Assembly& a, const HullShape& h) {
  const float L = h.length, B = h.beam;
  const float d = deckAt(h, -0.5f);
  a.taper({0, d + 0.3f, -0.5f}, {B * 0.55f, 0.6f, 1.2f}, 0.8f, 0.6f, 0.2f, kPaintDark);      // cockpit
  for (float side : {-1.0f, 1.0f}) a.box({side * B * 0.42f, deckAt(h, 0) + 0.02f, 0}, {0.12f, 0.05f, L * 0.7f}, kPaintAccent);
  a.ram({0, 0.1f, L * 0.44f}, 0.5f, 0.35f, 1.0f, kPaintMetal);                              // spike
  for (float side : {-1.0f, 1.0f}) a.ram({side * 0.6f, deckAt(h, 1.2f) + 0.1f, 1.2f}, 0.2f, 0.2f, 0.6f, kPaintMetal);
  a.box({0, deckAt(h, -L * 0.5f) + 0.3f, -L * 0.5f - 0.1f}, {0.7f, 0.6f, 0.35f}, kPaintMetal); // engine
}

void ironclad(Assembly& a, const HullShape& h) {
  const float B = h.beam;
  const float d = deckAt(h, -0.3f);
  // Painted as deck, not accent, so a template's deck colour changes the citadel too.
  a.taper({0, d + 0.45f, -0.3f}, {B * 0.62f, 0.9f, 2.6f}, 0.75f, 0.8f, 0, kPaintDeck);       // citadel
  a.box({0, d + 0.9f, 0.98f}, {B * 0.35f, 0.1f, 0.05f}, kPaintAccent);
  a.cylinder({0, d + 1.4f, -0.8f}, 0.3f, 1.2f, 1, kPaintDark);                              // funnel
  a.cylinder({0, d + 1.85f, -0.8f}, 0.33f, 0.15f, 1, kPaintAccent);
  for (float z : {1.9f, -2.4f}) {
    // Each turret takes the deck height at its own z: about 0.73 forward but 0.60 aft, because the
    // deck climbs toward the bow.
    const float dz = deckAt(h, z);
    a.cylinder({0, dz + 0.22f, z}, 0.55f, 0.45f, 1, kPaintMetal, 20);
    // Turns the guns outward from midships, so the aft pair points astern.
    const float dir = z > 0 ? 1.0f : -1.0f;
    for (float side : {-0.15f, 0.15f}) a.cylinder({side, dz + 0.3f, z + dir * 0.9f}, 0.07f, 1.1f, 2, kPaintDark);
  }
}

void interceptor(Assembly& a, const HullShape& h) {
  const float L = h.length, B = h.beam;
  const float d = deckAt(h, 0);
  a.box({0, deckAt(h, 0.8f) + 0.03f, 0.8f}, {0.2f, 0.05f, L * 0.55f}, kPaintAccent);
  for (float side : {-0.35f, 0.35f}) a.box({side, deckAt(h, 0.8f) + 0.03f, 0.8f}, {0.08f, 0.05f, L * 0.5f}, kPaintAccent);
  a.taper({0, d + 0.25f, -0.6f}, {B * 0.6f, 0.5f, 1.4f}, 0.7f, 0.5f, 0.35f, kPaintDark);     // canopy
  // These fins reach up to the height of the spoiler's middle, so the blade rests on them and
  // overhangs by 0.06 on each side.
  for (float side : {-1.0f, 1.0f}) a.box({side * 0.55f, deckAt(h, -L * 0.5f) + 0.45f, -L * 0.47f}, {0.08f, 0.7f, 0.5f}, kPaintAccent);
  a.box({0, deckAt(h, -L * 0.5f) + 0.8f, -L * 0.47f}, {1.3f, 0.06f, 0.45f}, kPaintAccent); // spoiler
  for (float side : {-0.3f, 0.3f})  // exhausts
    a.cylinder({side, deckAt(h, -L * 0.5f) + 0.15f, -L * 0.5f}, 0.1f, 0.5f, 2, kPaintMetal, 12);
}

void brute(Assembly& a, const HullShape& h) {
  const float L = h.length, B = h.beam;
  const float d = deckAt(h, -0.8f);
  a.taper({0, d + 0.5f, -0.8f}, {B * 0.6f, 1.0f, 2.0f}, 0.8f, 0.8f, 0, kPaintAccent);       // bunker
  a.box({0, d + 0.75f, 0.22f}, {B * 0.4f, 0.12f, 0.05f}, kPaintDark);
  a.ram({0, 0.15f, L * 0.4f}, B * 0.8f, 0.9f, 1.3f, kPaintMetal);                           // dozer ram
  for (float x : {-0.8f, 0.0f, 0.8f}) a.cylinder({x, deckAt(h, 1.6f) + 0.4f, 1.6f}, 0.05f, 0.8f, 1, kPaintMetal);
  a.box({0, deckAt(h, 1.6f) + 0.8f, 1.6f}, {1.8f, 0.06f, 0.06f}, kPaintMetal);
  // Centred at 1.536 from the middle with radius 0.22, they reach past the half beam of 1.6.
  for (float side : {-1.0f, 1.0f}) a.cylinder({side * B * 0.48f, 0.25f, 0}, 0.22f, L * 0.5f, 2, kPaintDark);  // fenders
}

using StyleBuilder = void (*)(Assembly&, const HullShape&);
const std::pair<const char*, StyleBuilder> kStyleBuilders[] = {
    {"speedboat", speedboat}, {"gunboat", gunboat},   {"hovercraft", hovercraft},   {"armoured", armoured},
    {"raider", raider},       {"ironclad", ironclad}, {"interceptor", interceptor},
};

std::shared_ptr<Mesh> build(const BoatStyle& st) {
  Assembly a;
  a.addHull(st.hull, kPaintDeck);
  // The fallback is also how "brute" itself is built, as the table has no row for it.
  StyleBuilder superstructure = brute;  // any other name
  for (const auto& [name, fn] : kStyleBuilders)
    if (st.name == name) superstructure = fn;
  superstructure(a, st.hull);
  return a.finish("boat_" + st.name);
}

}  // namespace

const std::vector<std::string>& BoatMeshes::styles() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& s : makeStyles()) v.push_back(s.name);
    return v;
  }();
  return names;
}

const BoatStyle* BoatMeshes::style(const std::string& name) {
  // Kept for the life of the program and not changed afterwards, so the returned pointers stay
  // valid.
  static const std::vector<BoatStyle> all = makeStyles();
  for (auto& s : all)
    if (s.name == name) return &s;
  return nullptr;
}

std::shared_ptr<Mesh> BoatMeshes::mesh(const std::string& name) {
  // Callers asking for the same style get the same mesh object, so an edit to it shows on every
  // boat using it. Unknown names are not stored.
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const BoatStyle* s = style(name);
  if (!s) return nullptr;
  auto m = build(*s);
  cache[name] = m;
  return m;
}

}  // namespace iw
