/*
 * Builds triangle meshes from formulas or from OBJ text and hands them out by name. The shape
 * functions append vertices to a Builder, which orients the triangles and moves its lists into a
 * Mesh at the end; loadObj() feeds ObjReader line by line to the same effect. MeshLibrary::get()
 * looks in a shared map first, then asks builtInMesh() for a shape or a model file and stores the
 * result. One mutex guards that map.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

namespace {
constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles; every triangle is wound so that its face points along the
// given outward hint (clockwise as seen from that side), so no primitive gets its winding wrong.
struct Builder {
  // These lists and uv run in parallel: index i is the same vertex in each, and subs holds such
  // indices, one list per sub-mesh.
  std::vector<vec3> pos, nrm;
  std::vector<vec2> uv;
  std::vector<std::vector<uint32_t>> subs{1};

  uint32_t vertex(vec3 p, vec3 n, vec2 t) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(t);
    return uint32_t(pos.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c, vec3 outward, int sub = 0) {
    if (sub >= int(subs.size())) subs.resize(size_t(sub) + 1);
    // The cross product points to the side from which a, b, c run clockwise in left-handed axes.
    // For outward (0, 0, -1), the corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1), a dot of
    // -1, so b and c swap. Only the sign counts, so the hint need not have unit length.
    const vec3 f = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
    if (glm::dot(f, outward) < 0) std::swap(b, c);
    subs[sub].insert(subs[sub].end(), {a, b, c});
  }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, vec3 outward, int sub = 0) {
    // The corners must go round the edge in order, because the split runs from a to c.
    tri(a, b, c, outward, sub);
    tri(a, c, d, outward, sub);
  }
  // Moves the lists out, so a Builder makes one mesh. Smooth normals come from the triangles,
  // hence after positions and indices are set, and nrm is then not used.
  std::shared_ptr<Mesh> finish(const std::string& name, bool smoothNormals) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->setPositions(std::move(pos));
    m->setUvs(std::move(uv));
    m->setSubMeshCount(int(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s) m->setIndices(std::move(subs[s]), int(s));
    if (smoothNormals) m->recalculateNormals();
    else m->setNormals(std::move(nrm));
    m->recalculateBounds();
    return m;
  }
};
}  // namespace

// Each face gets four vertices of its own, 24 in all, since a shared corner could not hold three
// flat normals.
std::shared_ptr<Mesh> makeBox(vec3 size) {
  Builder b;
  const vec3 h = size * 0.5f;
  struct Face { vec3 n, u, v; };
  const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                         {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    // The product by component picks the half size along each axis: for size (2, 1, 1) the +x face
    // is centred on (1, 0, 0) and its first corner is (1, -0.5, -0.5).
    const vec3 c = f.n * h, u = f.u * h, v = f.v * h;
    const uint32_t a = b.vertex(c - u - v, f.n, {0, 0});
    const uint32_t bb = b.vertex(c + u - v, f.n, {1, 0});
    const uint32_t cc = b.vertex(c + u + v, f.n, {1, 1});
    const uint32_t d = b.vertex(c - u + v, f.n, {0, 1});
    b.quad(a, bb, cc, d, f.n);
  }
  return b.finish("cube", false);
}

std::shared_ptr<Mesh> makeSphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    const float th = kPi * float(r) / float(rings);
    // The last column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the seam. The defaults give 25 * 17 = 425 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float ph = 2 * kPi * float(s) / float(segments);
      const vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
      b.vertex(n * radius, n, {float(s) / float(segments), 1.0f - float(r) / float(rings)});
    }
  }
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = uint32_t(r * row + s), c = uint32_t((r + 1) * row + s);
      const vec3 out = b.nrm[a] + b.nrm[a + 1] + b.nrm[c] + b.nrm[c + 1];
      // At a pole one edge of the quad shrinks to a point, so the top row skips this triangle and
      // the bottom row the next one: 720 triangles with the defaults, not 768.
      if (r > 0) b.tri(a, a + 1, c + 1, out);
      if (r < rings - 1) b.tri(a, c + 1, c, out);
    }
  return b.finish("sphere", false);
}

std::shared_ptr<Mesh> makeCylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  const float h = height * 0.5f;
  for (int s = 0; s <= segments; ++s) {
    const float ph = 2 * kPi * float(s) / float(segments);
    const vec3 n(std::cos(ph), 0, std::sin(ph));
    b.vertex(n * radius + vec3(0, -h, 0), n, {float(s) / float(segments), 0});
    b.vertex(n * radius + vec3(0, h, 0), n, {float(s) / float(segments), 1});
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = uint32_t(2 * s);
    // Vertices alternate bottom and top, so a + 1 lies above a, and a + 2 starts the next column.
    b.quad(a, a + 2, a + 3, a + 1, b.nrm[a] + b.nrm[a + 2]);
  }
  // The caps need rim vertices of their own, because their normals point along y and those of the
  // side point outwards.
  for (float side : {-1.0f, 1.0f}) {
    const vec3 n(0, side, 0);
    const uint32_t c = b.vertex(vec3(0, side * h, 0), n, {0.5f, 0.5f});
    const uint32_t first = uint32_t(b.pos.size());
    for (int s = 0; s <= segments; ++s) {
      const float ph = 2 * kPi * float(s) / float(segments);
      b.vertex(vec3(std::cos(ph) * radius, side * h, std::sin(ph) * radius), n,
               {0.5f + 0.5f * std::cos(ph), 0.5f + 0.5f * std::sin(ph)});
    }
    for (int s = 0; s < segments; ++s) b.tri(c, first + uint32_t(s), first + uint32_t(s) + 1, n);
  }
  return b.finish("cylinder", false);
}

std::shared_ptr<Mesh> makeCapsule(float radius, float height, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  // A smaller height would make half negative and cross the end spheres: radius 0.5 with height
  // 0.6 becomes height 1 and half 0.
  height = std::max(height, 2 * radius);
  const float half = height * 0.5f - radius;  // centre of each end sphere
  Builder b;
  // Rows from the top pole to the bottom pole: a half sphere, the straight part, a half sphere.
  std::vector<std::pair<float, float>> rows;  // (polar angle, y offset)
  for (int r = 0; r <= rings; ++r) rows.push_back({0.5f * kPi * float(r) / float(rings), half});
  // The equator comes twice, at +half and at -half, with the same normals; the quads between those
  // two rows form the straight part.
  for (int r = 0; r <= rings; ++r) rows.push_back({0.5f * kPi + 0.5f * kPi * float(r) / float(rings), -half});
  const int row = segments + 1;
  for (size_t r = 0; r < rows.size(); ++r) {
    const float th = rows[r].first;
    for (int s = 0; s <= segments; ++s) {
      const float ph = 2 * kPi * float(s) / float(segments);
      const vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
      const vec3 p = n * radius + vec3(0, rows[r].second, 0);
      b.vertex(p, n, {float(s) / float(segments), 0.5f + p.y / height});
    }
  }
  for (size_t r = 0; r + 1 < rows.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = uint32_t(int(r) * row + s), c = uint32_t(int(r + 1) * row + s);
      const vec3 out = b.nrm[a] + b.nrm[a + 1] + b.nrm[c] + b.nrm[c + 1];
      // Leaves out the triangle whose edge has collapsed at the top pole; the next test does the
      // same for the bottom pole.
      if (glm::length(b.pos[a] - b.pos[a + 1]) > 1e-6f) b.tri(a, a + 1, c + 1, out);
      if (glm::length(b.pos[c] - b.pos[c + 1]) > 1e-6f) b.tri(a, c + 1, c, out);
    }
  return b.finish("capsule", false);
}

std::shared_ptr<Mesh> makePlane(vec2 size, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  Builder b;
  const int n = subdivisions;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const vec2 t(float(x) / float(n), float(z) / float(n));
      b.vertex(vec3((t.x - 0.5f) * size.x, 0, (t.y - 0.5f) * size.y), vec3(0, 1, 0), t);
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // A row holds n + 1 vertices, so c is the vertex at the same x one row further along z.
      const uint32_t a = uint32_t(z * (n + 1) + x), c = a + uint32_t(n + 1);
      b.quad(a, a + 1, c + 1, c, vec3(0, 1, 0));
    }
  return b.finish("plane", false);
}

std::shared_ptr<Mesh> makeQuad(vec2 size) {
  Builder b;
  const vec3 n(0, 0, -1);
  const vec2 h = size * 0.5f;
  const uint32_t a = b.vertex({-h.x, -h.y, 0}, n, {0, 0});
  const uint32_t c1 = b.vertex({h.x, -h.y, 0}, n, {1, 0});
  const uint32_t c2 = b.vertex({h.x, h.y, 0}, n, {1, 1});
  const uint32_t d = b.vertex({-h.x, h.y, 0}, n, {0, 1});
  b.quad(a, c1, c2, d, n);
  return b.finish("quad", false);
}

std::shared_ptr<Mesh> makeHull(const HullShape& s) {
  const int sections = std::max(3, s.sections);
  const int ribSeg = std::max(2, s.ribSegments);
  auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  // Half-width, keel depth and deck height along the length (t = 0 stern, 1 bow).
  auto halfWidth = [&](float t) {
    // Widens smoothly up to t = 0.35, then narrows slowly at first and faster towards the bow. The
    // default half-widths are 0.64 at the stern, 0.8 at the widest and 0.12 at the bow.
    const float widest = 0.35f;
    const float f = t < widest ? lerp(s.sternTaper, 1.0f, smooth(t / widest))
                               : lerp(1.0f, s.bowTaper, std::pow((t - widest) / (1 - widest), 1.6f));
    return 0.5f * s.beam * f;
  };
  auto keel = [&](float t) {
    // The keel is level up to t = 0.6, then curves up, by default from -0.6 to -0.24 at the bow.
    const float rise = std::max(0.0f, (t - 0.6f) / 0.4f);
    return -s.depth * (1 - 0.6f * rise * rise);
  };
  auto deck = [&](float t) { return s.freeboard * (1 + 0.35f * t * t); };

  Builder b;
  const int ribPts = 2 * ribSeg + 3;  // deck edge, ellipse from port to starboard, deck edge
  std::vector<std::vector<uint32_t>> ribs;
  for (int i = 0; i <= sections; ++i) {
    const float t = float(i) / float(sections);
    const float z = (t - 0.5f) * s.length;
    const float w = halfWidth(t), k = keel(t), d = deck(t);
    std::vector<uint32_t> rib;
    // The side normals are left blank here, since finish() computes them.
    rib.push_back(b.vertex({-w, d, z}, {}, {0, t}));
    for (int j = 0; j <= 2 * ribSeg; ++j) {
      // The angle runs from -90 to 90 degrees, giving (-w, 0), then the keel (0, k) in the middle,
      // then (w, 0). k is negative for a positive depth, so the curve hangs below y = 0.
      const float a = -kPi / 2 + kPi * float(j) / float(2 * ribSeg);
      rib.push_back(b.vertex({w * std::sin(a), k * std::cos(a), z}, {}, {float(j + 1) / float(ribPts - 1), t}));
    }
    rib.push_back(b.vertex({w, d, z}, {}, {1, t}));
    ribs.push_back(std::move(rib));
  }
  for (int i = 0; i < sections; ++i)
    for (int j = 0; j + 1 < ribPts; ++j) {
      const uint32_t a = ribs[i][j], c = ribs[i][j + 1], e = ribs[i + 1][j + 1], f = ribs[i + 1][j];
      const vec3 mid = (b.pos[a] + b.pos[e]) * 0.5f;
      const float tm = (float(i) + 0.5f) / float(sections);
      // A height on the centre line between keel and deck; the hint points from there to the
      // middle of the quad, so it faces out on both sides and underneath.
      const float centreY = 0.25f * (keel(tm) + deck(tm));
      b.quad(a, c, e, f, vec3(mid.x, mid.y - centreY, 0));
    }
  // Transom and bow: flat caps fanned from the middle of their rib, hard edges.
  for (int end : {0, sections}) {
    const vec3 out(0, 0, end == 0 ? -1.0f : 1.0f);
    const float t = float(end) / float(sections);
    const uint32_t c = b.vertex({0, (keel(t) + deck(t)) * 0.5f, (t - 0.5f) * s.length}, out, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    // Copies the rim, because reusing the side vertices would round off the edge.
    for (uint32_t v : ribs[end]) ring.push_back(b.vertex(b.pos[v], out, b.uv[v]));
    // Repeating the first point closes the fan along the top, between the two deck edges.
    ring.push_back(ring.front());
    for (size_t j = 0; j + 1 < ring.size(); ++j) b.tri(c, ring[j], ring[j + 1], out);
  }
  // Deck (sub-mesh 1), flat, facing up.
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  for (int i = 0; i <= sections; ++i) {
    const float t = float(i) / float(sections);
    const vec3 l = b.pos[ribs[i].front()], r = b.pos[ribs[i].back()];
    edges.push_back({b.vertex(l, {0, 1, 0}, {0, t}), b.vertex(r, {0, 1, 0}, {1, t})});
  }
  for (int i = 0; i < sections; ++i)
    b.quad(edges[i].first, edges[i].second, edges[i + 1].second, edges[i + 1].first, {0, 1, 0}, 1);

  // Smooth normals on the sides; caps and deck keep their flat ones.
  const std::vector<vec3> flat = b.nrm;
  // The side vertices were added first, 13 * 15 = 195 by default, so later indices belong to caps
  // and deck. A vertex added before the ribs would shift this boundary and the wrong normals would
  // be restored.
  const size_t sideVerts = size_t(sections + 1) * size_t(ribPts);
  auto m = b.finish("hull", true);
  auto& n = m->editNormals();
  for (size_t v = sideVerts; v < n.size(); ++v) n[v] = flat[v];
  return m;
}

// ---------------------------------------------------------------- OBJ

namespace {
// What an OBJ file has given so far: its vertex lists, and the mesh vertices made from the
// distinct corners (position, uv, normal) its faces use.
struct ObjReader {
  std::vector<vec3> vs, vns;
  std::vector<vec2> vts;
  std::vector<vec3> pos, nrm;
  std::vector<vec2> uv;
  std::vector<std::vector<uint32_t>> subs = std::vector<std::vector<uint32_t>>(1);
  std::map<std::tuple<int, int, int>, uint32_t> seen;
  bool anyNormals = false;

  // One line; an empty string, or what is wrong with it.
  std::string readLine(const std::string& line) {
    std::istringstream ls(line);
    std::string tag;
    if (!(ls >> tag) || tag[0] == '#') return {};
    if (tag == "v" || tag == "vn") {
      vec3 v;
      if (!(ls >> v.x >> v.y >> v.z)) return "expected three numbers";
      v.x = -v.x;  // right-handed file to our left-handed space
      (tag == "v" ? vs : vns).push_back(v);
    } else if (tag == "vt") {
      vec2 t;
      if (!(ls >> t.x >> t.y)) return "expected two numbers";
      vts.push_back(t);
    } else if (tag == "usemtl") {
      // A new list starts only when the current one has triangles, so a usemtl before the first
      // face, or two in a row, adds no empty sub-mesh. The material name is not read.
      if (!subs.back().empty()) subs.emplace_back();
    } else if (tag == "f") {
      return readFace(ls);
    }
    return {};
  }

  std::string readFace(std::istringstream& ls) {
    std::vector<uint32_t> face;
    std::string corner;
    while (ls >> corner) {
      uint32_t v = 0;
      if (std::string why = readCorner(corner, v); !why.empty()) return why;
      face.push_back(v);
    }
    // A face of n corners gives n - 2 triangles around its first corner: five corners give (0, 2,
    // 1), (0, 3, 2), (0, 4, 3).
    if (face.size() < 3) return "a face needs at least three corners";
    // Read in our axes, a counter-clockwise face already shows clockwise from its front; the
    // mirror of x turns that back, so the fan runs the other way round.
    for (size_t k = 1; k + 1 < face.size(); ++k) subs.back().insert(subs.back().end(), {face[0], face[k + 1], face[k]});
    return {};
  }

  // A corner "p", "p/t", "p//n" or "p/t/n" (1-based, negative from the end) as a mesh vertex.
  std::string readCorner(const std::string& corner, uint32_t& out) {
    // 0 means the part was not given, which cannot clash with a real index because OBJ counts from
    // 1.
    int idx[3] = {0, 0, 0};
    std::istringstream cs(corner);
    std::string part;
    for (int k = 0; k < 3 && std::getline(cs, part, '/'); ++k) {
      if (part.empty()) continue;
      try {
        idx[k] = std::stoi(part);
      } catch (const std::exception&) {
        return "bad index '" + part + "'";
      }
    }
    // With 8 positions read so far, 3 becomes 2 and -1 becomes 7. A missing position becomes -1
    // and is refused below, while a missing uv or normal is allowed.
    auto resolve = [&](int i, size_t count) { return i < 0 ? int(count) + i : i - 1; };
    const int pi = resolve(idx[0], vs.size());
    const int ti = idx[1] ? resolve(idx[1], vts.size()) : -1;
    const int ni = idx[2] ? resolve(idx[2], vns.size()) : -1;
    if (pi < 0 || pi >= int(vs.size()) || ti >= int(vts.size()) || ni >= int(vns.size()) || (idx[1] && ti < 0) ||
        (idx[2] && ni < 0))
      return "index out of range in '" + corner + "'";
    const auto key = std::make_tuple(pi, ti, ni);
    // A position used with another uv or normal becomes another vertex: a cube with 8 positions
    // and flat normals ends up with 24.
    auto it = seen.find(key);
    if (it == seen.end()) {
      pos.push_back(vs[size_t(pi)]);
      uv.push_back(ti >= 0 ? vts[size_t(ti)] : vec2(0));
      nrm.push_back(ni >= 0 ? vns[size_t(ni)] : vec3(0));
      anyNormals = anyNormals || ni >= 0;
      it = seen.emplace(key, uint32_t(pos.size() - 1)).first;
    }
    out = it->second;
    return {};
  }

  std::shared_ptr<Mesh> finish(const std::string& name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->setPositions(std::move(pos));
    m->setUvs(std::move(uv));
    m->setSubMeshCount(int(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s) m->setIndices(std::move(subs[s]), int(s));
    // One corner with a normal is enough to use those of the file; otherwise they are computed,
    // which needs the indices set above.
    if (anyNormals) m->setNormals(std::move(nrm));
    else m->recalculateNormals();
    m->recalculateBounds();
    return m;
  }
};
}  // namespace

std::shared_ptr<Mesh> loadObj(const std::string& path, std::string* error) {
  std::string text;
  const bool opened = assets::readFile(path, text);
  std::istringstream in(text);
  auto fail = [&](int line, const std::string& what) -> std::shared_ptr<Mesh> {
    if (error) *error = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
    return nullptr;
  };
  if (!opened) return fail(0, "cannot open");
  ObjReader obj;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (std::string why = obj.readLine(line); !why.empty()) return fail(n, why);
  }
  // Face corners fill pos, so a file with v lines alone ends here.
  if (obj.pos.empty()) return fail(0, "no faces");
  return obj.finish(path);
}

// ---------------------------------------------------------------- library

namespace {
struct Library {
  std::mutex m;
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
};
Library& lib() {
  static Library l;
  return l;
}
// get() calls this with the lock held, so it must not call MeshLibrary itself: the mutex is not
// recursive.
std::shared_ptr<Mesh> builtInMesh(const std::string& name) {
  if (name == "cube") return makeBox();
  if (name == "sphere") return makeSphere();
  if (name == "cylinder") return makeCylinder();
  if (name == "capsule") return makeCapsule();
  if (name == "plane") return makePlane();
  if (name == "quad") return makeQuad();
  if (name == "hull") return makeHull();
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return nullptr;
  const World* w = World::currentOrNull();
  const std::string file = (w ? w->assetDir() : std::string(IW_ASSET_DIR)) + "/models/" + name + ".obj";
  // A missing file returns null without a message, while one that fails to load is logged here.
  if (!std::filesystem::exists(file)) return nullptr;
  std::string err;
  auto m = loadObj(file, &err);
  if (!m) log::error("{}", err);
  else m->name = name;
  return m;
}
}  // namespace

std::shared_ptr<Mesh> MeshLibrary::get(const std::string& name) {
  auto& l = lib();
  std::lock_guard lock(l.m);
  // The map comes first, so an added mesh hides a built-in of the same name. Holding the lock
  // while loading lets two threads asking for one name get the same mesh. A failed lookup is not
  // stored, so the next call tries again.
  if (auto it = l.meshes.find(name); it != l.meshes.end()) return it->second;
  auto m = builtInMesh(name);
  if (m) l.meshes[name] = m;
  return m;
}

void MeshLibrary::add(const std::string& name, std::shared_ptr<Mesh> mesh) {
  auto& l = lib();
  std::lock_guard lock(l.m);
  if (mesh && mesh->name.empty()) mesh->name = name;
  // Holders of an earlier mesh under this name keep it; later get() calls return the new one.
  l.meshes[name] = std::move(mesh);
}

std::vector<std::string> MeshLibrary::names() {
  // Built-in shapes are listed even before they are made; a model file appears once it has been
  // loaded.
  std::vector<std::string> out = {"cube", "sphere", "cylinder", "capsule", "plane", "quad", "hull"};
  auto& l = lib();
  std::lock_guard lock(l.m);
  for (auto& [n, m] : l.meshes)
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  return out;
}

void MeshLibrary::clear() {
  auto& l = lib();
  std::lock_guard lock(l.m);
  // Meshes still held elsewhere live on through their shared pointers, and the next get() makes a
  // separate object.
  l.meshes.clear();
}

}  // namespace iw
