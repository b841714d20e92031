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
  static void describe();  // registers this type, its fields and its operations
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

// On a marker template's root: how the marker sits on the map. Runs after the items have moved
// their markers, so it has the last word.
class MiniMapMarker : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  bool HeadingOnly = false;  // keep only the heading: the marker never rolls or pitches with a hull
  bool KeepOnMap = false;    // a marker beyond the map's edge waits on the edge, in its direction
  float EdgeInset = 0.9f;    // the edge, as a share of the map's half width
  int32_t Role = 0;          // HudRole: with the colour-blind palette, the marker's fill (every part
                             // but "Outline") takes that role's colour

  void start() override;
  void lateUpdate() override;
  // A point (world) moved toward the centre of an orthographic view so that it lies within
  // `limit` of it along the view's right and up axes; points inside stay where they are.
  static vec3 pinInside(vec3 p, vec3 centre, vec3 right, vec3 up, float limitX, float limitY);
};

class MiniMapItem : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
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
  // Markers are for the minimap camera only: hidden from every other camera before it culls,
  // and from every camera in a scene without a minimap.
  void showFor(Camera& cam);
  RenderHook preCull_;
  std::vector<Ref<MeshRenderer>> markerRenderers_;
};

}  // namespace iw
