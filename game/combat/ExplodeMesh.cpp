#include "game/combat/ExplodeMesh.h"

#include <memory>

#include "game/combat/HitFeedback.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

namespace {
// The source mesh's vertex data, copied once before any shard is made.
struct ShardSource {
  std::vector<vec3> vertices, normals;
  std::vector<vec2> uvs;
  float scale;
};

// Triangle i of `tris` as a mesh of its own, or null when it uses a vertex the mesh lacks.
std::shared_ptr<Mesh> makeShard(const ShardSource& src, const std::vector<uint32_t>& tris, size_t i) {
  std::vector<vec3> v(3), n(3);
  std::vector<vec2> uv(3);
  for (size_t j = 0; j < 3; ++j) {
    const uint32_t k = tris[i + j];
    if (k >= src.vertices.size()) return nullptr;
    v[j] = src.vertices[k] * src.scale;
    n[j] = k < src.normals.size() ? src.normals[k] : vec3(0, 1, 0);
    uv[j] = k < src.uvs.size() ? src.uvs[k] : vec2(0);
  }
  auto piece = std::make_shared<Mesh>();
  piece->name = "Tri" + std::to_string(i / 3);
  piece->setPositions(std::move(v));
  piece->setNormals(std::move(n));
  piece->setUvs(std::move(uv));
  // Both windings, so the shard shows from either side.
  piece->setIndices({0, 1, 2, 2, 1, 0});
  piece->recalculateBounds();
  return piece;
}
}  // namespace

void ExplodeMesh::DivideMesh() {
  MeshRenderer* source = getComponent<MeshRenderer>();
  std::shared_ptr<Mesh> mesh = source ? source->mesh() : nullptr;
  if (!mesh) {
    log::warn("ExplodeMesh: '{}' has no mesh to shatter", entity().path());
    world().destroy(&entity());
    return;
  }
  const ShardSource src{mesh->positions(), mesh->normals(), mesh->uvs(), entity().localScale().x};
  const auto& materials = source->sharedMaterials();
  const Pose pose{entity().position(), entity().rotation(), entity().up()};

  for (int s = 0; s < mesh->subMeshCount(); ++s) {
    const std::vector<uint32_t> tris = mesh->indices(s);
    std::shared_ptr<Material> material = s < int(materials.size()) ? materials[size_t(s)] : nullptr;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      auto piece = makeShard(src, tris, i);
      if (!piece) {
        log::warn("ExplodeMesh: '{}' sub-mesh {} has an index out of range", entity().path(), s);
        continue;
      }
      spawnShard(piece, material, pose);
    }
  }
  world().destroy(&entity());
}

// A shard where the entity stood, flung out from its centre.
void ExplodeMesh::spawnShard(const std::shared_ptr<Mesh>& piece, const std::shared_ptr<Material>& material,
                             const Pose& pose) {
  Entity* e = world().createEntity(piece->name);
  e->setPositionAndRotation(pose.position, pose.rotation);

  MeshRenderer* r = e->addComponent<MeshRenderer>();
  r->setMesh(piece);
  if (material) r->setSharedMaterial(material);

  BoxCollider* box = e->addComponent<BoxCollider>();
  const Bounds& b = piece->bounds();
  // A flat shard still needs some thickness to collide.
  box->setCenter(b.center);
  box->setSize(glm::max(b.size(), vec3(kMinThickness)));

  Rigidbody* body = e->addComponent<Rigidbody>();
  body->addExplosionForce(kForce, pose.position, kRadius, 0.0f, ForceMode::Force);
  body->addTorque(pose.up * float(Random::range(-10, 10)), ForceMode::Force);
  if (sinkingPieces) e->addComponent<SinkingDebris>();
  else body->setUseGravity(false);
}

void ExplodeMesh::describe() {
  TypeBuilder<ExplodeMesh>::component("ExplodeMesh")
      .field("sinkingPieces", &ExplodeMesh::sinkingPieces)
      .op("DivideMesh", &ExplodeMesh::DivideMesh);
}

}  // namespace iw
