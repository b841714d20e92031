/*
 * Turns each valid triangle of a rendered mesh into an entity with its own mesh, box collider and
 * rigidbody, then throws these shards apart. prepare() does the building early and keeps the
 * results in prepared_ beneath an inactive holder; DivideMesh() uses them if mesh and scale still
 * match, and otherwise builds them on the spot. Both go through buildPieces(), which bakes the
 * scale into the vertices, so the shards are released at scale 1.
 */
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

// False only when there is no mesh; if every triangle is rejected the result is still true, with
// nothing added to out.
bool ExplodeMesh::buildPieces(Entity* parent, std::vector<Ref<Entity>>& out) {
  MeshRenderer* source = getComponent<MeshRenderer>();
  std::shared_ptr<Mesh> mesh = source ? source->mesh() : nullptr;
  if (!mesh) {
    log::warn("ExplodeMesh: '{}' has no mesh to shatter", entity().path());
    return false;
  }
  const std::vector<vec3>& vertices = mesh->positions();
  const std::vector<vec3>& normals = mesh->normals();
  const std::vector<vec2>& uvs = mesh->uvs();
  const auto& colors = mesh->colors();
  const auto& materials = source->sharedMaterials();
  // Only x is read, so the scale is taken as uniform: at 2, a vertex (1, 0, 3) becomes (2, 0, 6).
  const float scale = entity().localScale().x;

  for (int s = 0; s < mesh->subMeshCount(); ++s) {
    const std::vector<uint32_t>& tris = mesh->indices(s);
    std::shared_ptr<Material> material = s < int(materials.size()) ? materials[size_t(s)] : nullptr;
    // Leftover indices that make no full triangle are ignored: 7 indices give i = 0 and 3, so two
    // shards.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      std::vector<vec3> v(3), n(3);
      std::vector<vec2> uv(3);
      std::vector<vec4> col(colors.empty() ? 0 : 3);
      bool ok = true;
      for (size_t j = 0; j < 3; ++j) {
        const uint32_t k = tris[i + j];
        // One bad index drops the whole triangle before any entity exists for it; the remaining
        // triangles still go ahead.
        if (k >= vertices.size()) {
          ok = false;
          break;
        }
        v[j] = vertices[k] * scale;
        n[j] = k < normals.size() ? normals[k] : vec3(0, 1, 0);
        uv[j] = k < uvs.size() ? uvs[k] : vec2(0);
        if (!col.empty()) col[j] = k < colors.size() ? colors[k] : colors.back();
      }
      if (!ok) {
        log::warn("ExplodeMesh: '{}' sub-mesh {} has an index out of range", entity().path(), s);
        continue;
      }
      auto piece = std::make_shared<Mesh>();
      piece->name = "Tri" + std::to_string(i / 3);
      piece->setPositions(std::move(v));
      piece->setNormals(std::move(n));
      piece->setUvs(std::move(uv));
      // The hull's paint is in its vertex colours: without them a shard would come out plain
      // (and in a vertex layout the level never drew before).
      if (!col.empty()) piece->setColors(std::move(col));
      // Both windings, so the shard shows from either side.
      piece->setIndices({0, 1, 2, 2, 1, 0});
      piece->recalculateBounds();

      Entity* e = world().createEntity("Tri" + std::to_string(i / 3), parent);
      MeshRenderer* r = e->addComponent<MeshRenderer>();
      r->setMesh(piece);
      if (material) r->setSharedMaterial(material);

      BoxCollider* box = e->addComponent<BoxCollider>();
      const Bounds& b = piece->bounds();
      // A flat shard still needs some thickness to collide.
      box->setCenter(b.center);
      // The minimum applies per axis: bounds of 2 x 0 x 1 give a box of 2 x 0.02 x 1.
      box->setSize(glm::max(b.size(), vec3(kMinThickness)));

      Rigidbody* body = e->addComponent<Rigidbody>();
      // Read while building, so sinkingPieces must be set before prepare() to affect parked
      // shards.
      if (sinkingPieces) e->addComponent<SinkingDebris>();
      else body->setUseGravity(false);
      out.push_back(e);
    }
  }
  return true;
}

void ExplodeMesh::prepare() {
  if (!prepared_.empty()) return;
  MeshRenderer* source = getComponent<MeshRenderer>();
  if (!source) return;
  // Must come before buildPieces(), which reads the renderer's mesh and materials.
  source->prepare();
  Entity* holder = world().createEntity("Shards", &entity());
  holder->setActive(false);
  if (!buildPieces(holder, prepared_)) {
    world().destroyImmediate(holder);
    prepared_.clear();
    return;
  }
  for (auto& p : prepared_) world().prepareTree(*p.get());
  preparedMesh_ = source->mesh();
  preparedScale_ = entity().localScale().x;
}

void ExplodeMesh::DivideMesh() {
  MeshRenderer* source = getComponent<MeshRenderer>();
  // Scale counts as well as mesh, because parked vertices were multiplied by the scale of that
  // moment.
  const bool usable = !prepared_.empty() && source && source->mesh() == preparedMesh_ &&
                      entity().localScale().x == preparedScale_;
  if (!usable) {
    // Nothing parked, or the mesh changed since: the pieces are made now.
    for (auto& p : prepared_)
      if (Entity* e = p.get()) world().destroy(e);
    prepared_.clear();
    Entity* holder = world().createEntity("Shards", &entity());
    holder->setActive(false);
    buildPieces(holder, prepared_);
  }
  const vec3 position = entity().position();
  const quat rotation = entity().rotation();
  const vec3 up = entity().up();
  for (auto& p : prepared_) {
    Entity* e = p.get();
    if (!e) continue;
    // Posed at the root before it wakes, so its body starts where the wreck was.
    e->setParent(nullptr, false);
    e->setLocalScale(vec3(1));
    // Vertices are still relative to the hull's origin, so giving every shard the same pose
    // reassembles the hull just before the blast.
    e->setPositionAndRotation(position, rotation);
    e->setActive(true);
    if (Rigidbody* body = e->getComponent<Rigidbody>()) {
      body->addExplosionForce(kForce, position, kRadius, 0.0f, ForceMode::Force);
      body->addTorque(up * float(Random::range(-10, 10)), ForceMode::Force);
    }
  }
  prepared_.clear();
  // The released shards are no longer children and outlive this entity, while the holder goes with
  // it. This runs even if no shard was built.
  world().destroy(&entity());
}

void ExplodeMesh::describe() {
  TypeBuilder<ExplodeMesh>::component("ExplodeMesh")
      .field("sinkingPieces", &ExplodeMesh::sinkingPieces)
      .op("DivideMesh", &ExplodeMesh::DivideMesh);
}

}  // namespace iw
