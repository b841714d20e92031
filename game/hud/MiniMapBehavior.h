#pragma once
// The minimap: a top-down camera rig that follows the player's vehicle, and items that give
// marked entities a marker the minimap camera sees instead of the detailed model.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace iw {

class Camera;

class MiniMapBehavior : public Component {
 public:
  static inline MiniMapBehavior* instance = nullptr;

  bool FollowTargetPosition = false;
  bool FollowTargetRotation = false;
  Ref<Entity> Target;

  void AssignTarget(Ref<Entity> t) { Target = std::move(t); }
  void awake() override;
  void update() override;
  void onDestroy() override;

  // The camera that draws the minimap: on the rig or one of its children.
  Camera* minimapCamera() const;
  // The rig rotation for a target yaw: looking straight down, turned a quarter past the heading.
  static vec3 rigEuler(float targetYaw) { return {90.0f, targetYaw + 90.0f, 0.0f}; }
};

class MiniMapItem : public Component {
 public:
  bool IsPlayer = false;
  bool FollowThisTranform = false;
  Ref<Entity> Target;
  TemplateRef RepresentativeTemplate;
  bool FollowRotation = false;
  bool FollowPosition = false;
  Ref<Entity> RepresentativeInst;

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  // Markers are for the minimap camera only: hidden from every other camera before it culls.
  void showFor(Camera& cam);
  RenderHook preCull_;
  std::vector<Ref<MeshRenderer>> markerRenderers_;
};

}  // namespace iw
