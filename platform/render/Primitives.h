#pragma once
// Procedural meshes for our own models, and the mesh library that scene files name meshes by.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace iw {

// All centred on the origin, outward faces front (clockwise as seen from outside).
std::shared_ptr<Mesh> makeBox(vec3 size = vec3(1));
std::shared_ptr<Mesh> makeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Along y, caps included.
std::shared_ptr<Mesh> makeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Along y, total height including the two half-sphere ends (at least 2 * radius).
std::shared_ptr<Mesh> makeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
// In the xz plane facing up; `subdivisions` quads per side.
std::shared_ptr<Mesh> makePlane(vec2 size = vec2(10), int subdivisions = 10);
// In the xy plane facing -z (towards a camera that looks along +z), uv 0..1.
std::shared_ptr<Mesh> makeQuad(vec2 size = vec2(1));

// A boat hull: tapered towards the bow (+z), a rounded keel below the waterline (y = 0) and a
// flat deck on top. Sub-mesh 0 is the hull sides, sub-mesh 1 the deck, so a boat can use two
// materials.
struct HullShape {
  float length = 4.0f;     // along z
  float beam = 1.6f;       // widest, at the stern third
  float depth = 0.6f;      // keel below y = 0
  float freeboard = 0.4f;  // deck above y = 0
  float bowTaper = 0.15f;  // width at the bow as a fraction of the beam
  float sternTaper = 0.8f; // width at the stern
  int sections = 12;       // along the length
  int ribSegments = 6;     // around each half rib
};
std::shared_ptr<Mesh> makeHull(const HullShape& s = {});

// A Wavefront OBJ file (v, vt, vn, f with polygons fanned into triangles; "usemtl" starts a
// new sub-mesh). x is mirrored from the file's right-handed space into ours and the faces,
// counter-clockwise in the file, become our clockwise front faces.
// Null with `error` naming the file and line on bad content.
std::shared_ptr<Mesh> loadObj(const std::string& path, std::string* error = nullptr);

// Named meshes: "cube", "sphere", "cylinder", "capsule", "plane", "quad", "hull", then
// assets/models/NAME.obj, plus whatever game code adds. Shared once made.
class MeshLibrary {
 public:
  static std::shared_ptr<Mesh> get(const std::string& name);  // null when unknown
  static void add(const std::string& name, std::shared_ptr<Mesh> mesh);
  static std::vector<std::string> names();
  static void clear();  // drops added meshes and cached built-ins
};

}  // namespace iw
