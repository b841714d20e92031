#pragma once
// Shatters the entity's rendered mesh into one free-flying rigid piece per triangle ("Tri0",
// "Tri1", ... per sub-mesh, each with its sub-mesh's material) and removes the entity.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace iw {

class ExplodeMesh : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // Clear: the pieces float without gravity for ever. Set (the death effect's wreck): they fall,
  // slow down in the water and sink out of sight.
  bool sinkingPieces = false;

  static constexpr float kForce = 100;
  static constexpr float kRadius = 100;
  static constexpr float kMinThickness = 0.02f;

  // Builds the pieces ahead, parked inactive under this entity, so that the shatter in play
  // only moves and wakes them.
  void prepare() override;
  void DivideMesh();

 private:
  // One piece per triangle of the mesh at this scale; null where the mesh cannot shatter.
  bool buildPieces(Entity* parent, std::vector<Ref<Entity>>& out);

  std::vector<Ref<Entity>> prepared_;
  std::shared_ptr<class Mesh> preparedMesh_;
  float preparedScale_ = 0;
};

}  // namespace iw
