/*
 * Holds mesh data on the CPU and mirrors it into GL buffers when the mesh is drawn. Edits only set
 * dirty flags; bind() creates the objects if needed, validates changed data, uploads what is dirty
 * and leaves the vertex array bound for drawSubMesh(). GPU handles carry the context generation
 * they were made under, so after a context loss the next bind() rebuilds everything from the CPU
 * copy.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"

namespace iw {

Mesh::~Mesh() { release(); }

void Mesh::release() {
  // Handles from an older context are only forgotten: their numbers may now name other objects in
  // the new one, and deleting them would destroy those.
  if (gpu::alive(gen_)) {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
  }
  vao_ = vbo_ = ibo_ = 0;
  vboBytes_ = iboBytes_ = 0;
  gen_ = 0;
}

// GPU handles and their generation are left out, since two meshes owning the same handles would
// both delete them. The clone creates its own at its first bind().
std::shared_ptr<Mesh> Mesh::clone() const {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->positions_ = positions_;
  m->normals_ = normals_;
  m->uvs_ = uvs_;
  m->colors_ = colors_;
  m->subMeshes_ = subMeshes_;
  m->bounds_ = bounds_;
  m->format_ = format_;
  m->formatForced_ = formatForced_;
  m->dynamic_ = dynamic_;
  m->lines_ = lines_;
  return m;
}

// An index out of range gives a shared empty list, so the returned reference is always valid.
const std::vector<uint32_t>& Mesh::indices(int subMesh) const {
  static const std::vector<uint32_t> none;
  return subMesh >= 0 && subMesh < int(subMeshes_.size()) ? subMeshes_[subMesh] : none;
}

size_t Mesh::triangleCount() const {
  if (lines_) return 0;
  size_t n = 0;
  for (auto& s : subMeshes_) n += s.size() / 3;
  return n;
}

void Mesh::setSubMeshCount(int n) {
  // At least one sub-mesh remains, even for zero or a negative count. Shrinking discards the
  // indices of those cut off.
  subMeshes_.resize(size_t(std::max(1, n)));
  indicesDirty_ = true;
}

void Mesh::setIndices(std::vector<uint32_t> idx, int subMesh) {
  if (subMesh < 0) {
    log::error("mesh '{}': sub-mesh {} does not exist", name, subMesh);
    return;
  }
  // Grows to fit, leaving any sub-meshes in between empty: setting number 3 on a mesh with one
  // makes four, with 1 and 2 empty.
  if (subMesh >= int(subMeshes_.size())) subMeshes_.resize(size_t(subMesh) + 1);
  subMeshes_[subMesh] = std::move(idx);
  indicesDirty_ = true;
}

std::vector<uint32_t>& Mesh::editIndices(int subMesh) {
  if (subMesh < 0) subMesh = 0;
  if (subMesh >= int(subMeshes_.size())) subMeshes_.resize(size_t(subMesh) + 1);
  // Marked dirty when the reference is handed out, not when it is written to. Changes made through
  // it after the next bind() need another call, and adding sub-meshes can invalidate it.
  indicesDirty_ = true;
  return subMeshes_[subMesh];
}

IndexFormat Mesh::indexFormat() const {
  if (formatForced_) return format_;
  // With 65535 vertices the highest index is 65534, so 65535, the 16-bit primitive restart value
  // in OpenGL ES 3, stays unused.
  return positions_.size() <= 65535 ? IndexFormat::UInt16 : IndexFormat::UInt32;
}

void Mesh::clear() {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  subMeshes_.assign(1, {});
  bounds_ = {};
  vertsDirty_ = indicesDirty_ = true;
}

// Sums face normals per vertex, then normalises. The cross products keep their length, twice the
// triangle's area, so larger faces weigh more: right triangles with legs of 2 and of 1 contribute
// lengths 4 and 1.
void Mesh::recalculateNormals() {
  std::vector<vec3> n(positions_.size(), vec3(0));
  for (auto& sm : subMeshes_)
    for (size_t i = 0; !lines_ && i + 2 < sm.size(); i += 3) {
      const uint32_t a = sm[i], b = sm[i + 1], c = sm[i + 2];
      // Indices are not validated until bind(), so bad ones can occur here and their triangle is
      // skipped.
      if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
      // Front faces are clockwise as seen, so with our mirrored view this cross faces the viewer.
      const vec3 f = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
      n[a] += f;
      n[b] += f;
      n[c] += f;
    }
  for (auto& v : n) {
    const float l = glm::length(v);
    // A vertex with no usable faces, as in a line mesh, gets the up vector instead of a division
    // by zero.
    v = l > 1e-12f ? v / l : vec3(0, 1, 0);
  }
  normals_ = std::move(n);
  vertsDirty_ = true;
}

void Mesh::recalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  // Starts inside out so the first vertex sets both corners. Without the early return above, an
  // empty mesh would end up with negative infinite extents.
  vec3 mn(FLT_MAX), mx(-FLT_MAX);
  for (auto& p : positions_) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  bounds_ = Bounds::fromMinMax(mn, mx);
}

// The caller must pass an empty string, because a non-empty one is taken as a mismatch found.
// Reports only the first problem; an optional attribute may be empty but not of a different
// length.
bool Mesh::validate(std::string& why) const {
  const size_t n = positions_.size();
  if (!normals_.empty() && normals_.size() != n) why = "normals";
  else if (!uvs_.empty() && uvs_.size() != n) why = "uvs";
  else if (!colors_.empty() && colors_.size() != n) why = "colours";
  if (!why.empty()) {
    why = std::to_string(n) + " positions but a different number of " + why;
    return false;
  }
  for (size_t s = 0; s < subMeshes_.size(); ++s) {
    if (subMeshes_[s].size() % (lines_ ? 2 : 3)) {
      why = "sub-mesh " + std::to_string(s) + " has " + std::to_string(subMeshes_[s].size()) + " indices (not whole " +
            (lines_ ? "lines)" : "triangles)");
      return false;
    }
    // An index past the last vertex would make GL read beyond the vertex buffer.
    for (uint32_t i : subMeshes_[s])
      if (i >= n) {
        why = "sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(i) + " of " + std::to_string(n);
        return false;
      }
  }
  return true;
}

// A new context (or the first bind) needs new objects and a full upload.
void Mesh::createBuffersIfLost() {
  if (gpu::alive(gen_)) return;
  vao_ = vbo_ = ibo_ = 0;
  vboBytes_ = iboBytes_ = 0;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  gen_ = gpu::generation();
  vertsDirty_ = indicesDirty_ = true;
}

// One buffer, attributes in blocks: positions, normals, uvs, colours.
void Mesh::uploadVertices(uint32_t usage) {
  const size_t n = positions_.size();
  // Four vertices with normals and uvs take 48 + 48 + 32 = 128 bytes, with the uvs starting at
  // byte 96.
  const size_t pb = n * sizeof(vec3), nb = normals_.size() * sizeof(vec3), ub = uvs_.size() * sizeof(vec2),
               cb = colors_.size() * sizeof(vec4);
  const size_t total = pb + nb + ub + cb;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A dynamic mesh of unchanged size keeps its storage and only overwrites the contents; otherwise
  // new storage is allocated.
  if (total != vboBytes_ || !dynamic_) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, usage);
    vboBytes_ = total;
  }
  size_t off = 0;
  auto block = [&](GLuint attr, const void* data, size_t bytes, int comps) {
    if (bytes) {
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(bytes), data);
      glEnableVertexAttribArray(attr);
      // Records the buffer bound now in the bound vertex array, so both must be bound before this
      // point.
      glVertexAttribPointer(attr, comps, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(off));
      off += bytes;
    } else {
      // An earlier upload may have enabled this attribute. Turning it off makes the shader read
      // the constant that bind() sets.
      glDisableVertexAttribArray(attr);
    }
  };
  block(gpu::kPosition, positions_.data(), pb, 3);
  block(gpu::kNormal, normals_.data(), nb, 3);
  block(gpu::kUv, uvs_.data(), ub, 2);
  block(gpu::kColor, colors_.data(), cb, 4);
  vertsDirty_ = false;
}

// All sub-meshes into one index buffer in the current format, with each one's range.
void Mesh::uploadIndices(uint32_t usage) {
  const IndexFormat fmt = indexFormat();
  const size_t isz = fmt == IndexFormat::UInt16 ? 2 : 4;
  size_t count = 0;
  for (auto& s : subMeshes_) count += s.size();
  // One buffer kept for every upload: a mesh rebuilt each frame (particles) allocates nothing.
  static std::vector<uint8_t> bytes;
  // Shared by all meshes and filled anew on each call, so uploads must not overlap on different
  // threads.
  bytes.resize(count * isz);
  ranges_.clear();
  size_t at = 0;
  for (auto& s : subMeshes_) {
    // Offsets are in bytes and counts in indices: 16-bit sub-meshes of 6 and 3 indices give {0, 6}
    // and {12, 3}.
    ranges_.push_back({at * isz, int(s.size())});
    for (uint32_t i : s) {
      if (fmt == IndexFormat::UInt16) {
        const uint16_t v = uint16_t(i);
        std::memcpy(&bytes[at * 2], &v, 2);
      } else {
        std::memcpy(&bytes[at * 4], &i, 4);
      }
      ++at;
    }
  }
  // This binding is stored in the vertex array, so the mesh's own must be bound here.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (bytes.size() != iboBytes_ || !dynamic_) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), usage);
    iboBytes_ = bytes.size();
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytes.size()), bytes.data());
  }
  uploadedFormat_ = fmt;
  indicesDirty_ = false;
}

bool Mesh::bind() {
  if (!gpu::available()) return false;
  createBuffersIfLost();
  glBindVertexArray(vao_);
  if (vertsDirty_ || indicesDirty_) {
    std::string why;
    // Checked only after a change. The result stays in broken_, so later binds refuse without
    // validating again.
    broken_ = !validate(why);
    if (broken_) {
      log::error("mesh '{}' cannot draw: {}", name, why);
      // Clearing the flags keeps the error from being logged on every frame.
      vertsDirty_ = indicesDirty_ = false;
      glBindVertexArray(0);
      return false;
    }
  }
  if (broken_) {
    glBindVertexArray(0);
    return false;
  }
  const GLenum usage = dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  if (vertsDirty_) uploadVertices(usage);
  // Missing attributes read constants: up normal, zero uv, white. These are context state, not
  // vertex-array state, so they are set at every bind.
  if (normals_.empty()) glVertexAttrib3f(gpu::kNormal, 0, 1, 0);
  if (uvs_.empty()) glVertexAttrib2f(gpu::kUv, 0, 0);
  if (colors_.empty()) glVertexAttrib4f(gpu::kColor, 1, 1, 1, 1);
  // The format can change without an index edit: growing from 65000 to 70000 vertices moves it
  // from 16 to 32 bits, and the old buffer would be misread.
  if (indicesDirty_ || uploadedFormat_ != indexFormat()) uploadIndices(usage);
  return true;
}

// Call after a successful bind(), which fills the ranges and binds the vertex array. A missing or
// empty sub-mesh draws nothing.
void Mesh::drawSubMesh(int subMesh) {
  if (subMesh < 0 || subMesh >= int(ranges_.size()) || ranges_[subMesh].count == 0) return;
  // Uses the format of the last upload, which describes what the buffer really holds.
  const GLenum type = uploadedFormat_ == IndexFormat::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  glDrawElements(lines_ ? GL_LINES : GL_TRIANGLES, ranges_[subMesh].count, type, reinterpret_cast<const void*>(ranges_[subMesh].offsetBytes));
}

}  // namespace iw
