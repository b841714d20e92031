#pragma once
// Vertex data with sub-meshes (one material each). The GPU copy is made at the first draw and
// refreshed after changes; meshes rewritten every frame (the ocean grid) call markDynamic().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Geometry.h"

namespace iw {

enum class IndexFormat { UInt16, UInt32 };

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  // A CPU copy (no GPU buffers shared).
  std::shared_ptr<Mesh> clone() const;

  std::string name;

  // Read access.
  const std::vector<vec3>& positions() const { return positions_; }
  const std::vector<vec3>& normals() const { return normals_; }
  const std::vector<vec2>& uvs() const { return uvs_; }
  const std::vector<vec4>& colors() const { return colors_; }
  size_t vertexCount() const { return positions_.size(); }
  int subMeshCount() const { return int(subMeshes_.size()); }
  const std::vector<uint32_t>& indices(int subMesh = 0) const;
  size_t triangleCount() const;

  // Writes (each marks the vertex data changed). Normals, uvs and colours are optional;
  // when present they must have one entry per position (checked at upload: a mismatch is a
  // logged error and the mesh does not draw).
  void setPositions(std::vector<vec3> p) { positions_ = std::move(p); vertsDirty_ = true; }
  void setNormals(std::vector<vec3> n) { normals_ = std::move(n); vertsDirty_ = true; }
  void setUvs(std::vector<vec2> uv) { uvs_ = std::move(uv); vertsDirty_ = true; }
  void setColors(std::vector<vec4> c) { colors_ = std::move(c); vertsDirty_ = true; }
  // In-place edits: change the returned vector, the mesh re-uploads at the next draw.
  std::vector<vec3>& editPositions() { vertsDirty_ = true; return positions_; }
  std::vector<vec3>& editNormals() { vertsDirty_ = true; return normals_; }
  std::vector<vec2>& editUvs() { vertsDirty_ = true; return uvs_; }
  std::vector<vec4>& editColors() { vertsDirty_ = true; return colors_; }

  // Index pairs drawn as one-pixel lines instead of triangles (debug drawing).
  void setLines(bool lines) { lines_ = lines; }
  bool isLines() const { return lines_; }

  // Triangle lists (or line pairs). Indices out of range are rejected at upload with a logged error.
  void setSubMeshCount(int n);
  void setIndices(std::vector<uint32_t> idx, int subMesh = 0);
  std::vector<uint32_t>& editIndices(int subMesh = 0);
  // UInt16 is used when every index fits (smaller, faster); force UInt32 or let it choose.
  void setIndexFormat(IndexFormat f) { format_ = f; formatForced_ = true; indicesDirty_ = true; }
  IndexFormat indexFormat() const;

  // Smooth normals from the triangles (area weighted), front faces wound clockwise as seen.
  void recalculateNormals();
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  void setBounds(const Bounds& b) { bounds_ = b; }

  // Keeps GPU buffers for frequent rewrites (DYNAMIC_DRAW, updated in place).
  void markDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }
  void clear();

  // ---- used by the renderer ----
  // Uploads when needed and binds the vertex array; false if the mesh cannot draw.
  bool bind();
  void drawSubMesh(int subMesh);

 private:
  bool validate(std::string& why) const;
  void release();
  // The steps of bind.
  void createBuffersIfLost();
  void uploadVertices(uint32_t usage);
  void uploadIndices(uint32_t usage);
  std::vector<vec3> positions_, normals_;
  std::vector<vec2> uvs_;
  std::vector<vec4> colors_;
  std::vector<std::vector<uint32_t>> subMeshes_{1};
  Bounds bounds_;
  IndexFormat format_ = IndexFormat::UInt16;
  bool formatForced_ = false;
  bool dynamic_ = false;
  bool lines_ = false;
  bool vertsDirty_ = true, indicesDirty_ = true;
  bool broken_ = false;
  // GPU side
  uint64_t gen_ = 0;
  uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t vboBytes_ = 0, iboBytes_ = 0;
  struct Range { size_t offsetBytes; int count; };
  std::vector<Range> ranges_;
  IndexFormat uploadedFormat_ = IndexFormat::UInt16;
};

}  // namespace iw
