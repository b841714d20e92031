#pragma once
// Shatters the entity's rendered mesh into one free-flying rigid piece per triangle ("Tri0",
// "Tri1", ... per sub-mesh, each with its sub-mesh's material) and removes the entity.
#include <memory>

#include "platform/core/Component.h"

namespace iw {

class Material;
class Mesh;

class ExplodeMesh : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // Clear: the pieces float without gravity for ever. Set (the death effect's wreck): they fall,
  // slow down in the water and sink out of sight.
  bool sinkingPieces = false;

  static constexpr float kForce = 100;
  static constexpr float kRadius = 100;
  static constexpr float kMinThickness = 0.02f;

  void DivideMesh();

 private:
  struct Pose {
    vec3 position;
    quat rotation;
    vec3 up;
  };
  void spawnShard(const std::shared_ptr<Mesh>& piece, const std::shared_ptr<Material>& material, const Pose& pose);
};

}  // namespace iw
