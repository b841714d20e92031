#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Primitives.h"

using namespace iw;

namespace {
// Every triangle's face (clockwise as seen from its front) points away from the middle, and
// the stored normals agree with it.
void expectOutward(const Mesh& m, const char* what, bool checkNormals = true) {
  SCOPED_TRACE(what);
  int bad = 0, total = 0;
  vec3 middle(0);
  for (vec3 p : m.positions()) middle += p;
  middle /= float(m.positions().size());
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& idx = m.indices(s);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const vec3 a = m.positions()[idx[i]], b = m.positions()[idx[i + 1]], c = m.positions()[idx[i + 2]];
      const vec3 f = glm::cross(b - a, c - a);
      if (glm::length(f) < 1e-9f) continue;
      const vec3 centroid = (a + b + c) / 3.0f;
      ++total;
      if (glm::dot(f, centroid - middle) <= 0) ++bad;
      if (checkNormals && !m.normals().empty() && glm::dot(f, m.normals()[idx[i]]) <= 0) ++bad;
    }
  }
  EXPECT_GT(total, 0);
  EXPECT_EQ(bad, 0);
}
}  // namespace

TEST(Primitives, FacesPointOutward) {
  expectOutward(*makeBox(vec3(1, 2, 3)), "box");
  expectOutward(*makeSphere(1.0f, 12, 8), "sphere");
  expectOutward(*makeCylinder(0.5f, 2.0f, 12), "cylinder");
  expectOutward(*makeCapsule(0.5f, 3.0f, 12, 4), "capsule");
  const auto capsule = makeCapsule(0.5f, 3.0f);
  EXPECT_NEAR(capsule->bounds().extents.y, 1.5f, 1e-4f);
  EXPECT_NEAR(capsule->bounds().extents.x, 0.5f, 1e-3f);
  EXPECT_NE(MeshLibrary::get("capsule"), nullptr);
  EXPECT_EQ(MeshLibrary::get("no-such-mesh"), nullptr);
}

TEST(Primitives, ObjFileBecomesOurAxesAndWinding) {
  const std::string file = std::filesystem::temp_directory_path() / "iw_tetra.obj";
  // A tetrahedron, counter-clockwise from outside as exporters write it, with a quad face list
  // style fan on one line and negative indices on another.
  std::ofstream(file) << "# tetra\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\n"
                         "f 1 3 2\nf 1 2 4\nf 1 4 3\nf -3 -2 -1\n";
  std::string err;
  auto m = loadObj(file, &err);
  ASSERT_NE(m, nullptr) << err;
  EXPECT_EQ(m->triangleCount(), 4u);
  EXPECT_NEAR(m->bounds().min().x, -1.0f, 1e-6f);  // x is mirrored
  // Smooth normals of so sharp a solid may lie flat to a face: only the winding is checked.
  expectOutward(*m, "obj", false);

  std::ofstream(file) << "v 0 0 0\nv 1 0 0\nf 1 2 7\n";
  EXPECT_EQ(loadObj(file, &err), nullptr);
  EXPECT_NE(err.find(":3: index out of range"), std::string::npos) << err;
  std::filesystem::remove(file);
  EXPECT_EQ(loadObj(file, &err), nullptr);
  EXPECT_NE(err.find("cannot open"), std::string::npos);
}
