#pragma once
// The aiming HUD: lock-on markers over enemies ahead of the locator, and a crosshair that eases
// toward the aim point. Drawn in immediate mode every GUI pass; only the crosshair's eased
// position survives from one pass to the next.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "game/GameTags.h"

namespace iw {

class TargetLocator : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // The locator of the loaded level; the level manager switches ShowHUD through it.
  static inline TargetLocator* instance = nullptr;

  std::vector<std::string> TargetTag{tags::Enemy};
  bool OnActive = false;       // master switch: clear draws nothing at all
  bool ShowHUD = true;         // clear: neither markers nor crosshair (a panel is up)
  bool ShowCrosshair = false;
  std::shared_ptr<Texture> CrosshairTexture;
  std::shared_ptr<Texture> TargetLockOnTexture;
  std::shared_ptr<Texture> TargetLockedTexture;
  float DistanceLock = 200;
  float AimDirection = 0.8f;   // least dot product with the locator's forward
  bool Seeker = false;
  float TimeToLock = 2;        // kept for scenes; nothing locks on its own yet
  vec3 AimPoint{0};
  Ref<Camera> CurrentCamera;
  vec3 crosshairPos{0};        // pixels from the bottom-left corner

  void start() override;
  void update() override;
  void onGui() override;
  void onDestroy() override;

  // The locked target (nothing in the game sets it yet; scenes and code may).
  Ref<Entity> target;

  // A panel covers the view: ShowHUD is clear or game time is stopped. Nothing is drawn then.
  bool panelUp() const;
  // Whether an entity passes the aiming cone and the lock distance.
  bool isCandidate(const Entity& e) const;
  // The GUI rectangles (top-left, y down) for a screen point (x, y from the bottom-left) on a
  // screen of height h, for a texture of w x th pixels.
  static vec4 markerRect(vec2 screen, int w, int th, float h);
  static vec4 centredRect(vec2 screen, int w, int th, float h);
  // A marker rectangle lifted, when need be, so its bottom stays `gap` pixels above `barTop`
  // (the top of the boat's floating bar and number, GUI pixels from the top).
  static vec4 clearOfBar(vec4 marker, float barTop, float gap = 3);
  // The locked label: name, a space, whole metres, "m.".
  static std::string lockedLabel(const std::string& name, float distance);

 private:
  Camera* findCamera() const;
  bool inView(const Camera& cam, vec3 p) const;
  void drawMarker(Entity& e, Camera* cam, float h);
  void drawLocked(Entity& e, Camera* cam, float h);
  void drawCrosshair(Camera* cam, float h);

  // The lock-on marker drawn: TargetLockOnTexture, or its palette-coloured twin.
  Texture* lockOnTexture();

  std::vector<Entity*> found_;  // reused by each pass's tag search
  std::shared_ptr<Texture> paletteLockOn_;
  // The scene's opaque HUD boxes (the edge arrows' KeepOut): a marker behind a button or a
  // readout is left out rather than drawn over it.
  std::vector<vec4> keepOut_;
  bool keepOutLooked_ = false;
  Ref<Component> arrows_;
};

// Keeps the locator's aim point ahead of the boat, so the crosshair shows where a ram lands.
// The locator itself never moves its aim point; this sits beside it on the same entity.
class AimAhead : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float distance = 40;  // world units ahead, along the heading
  float height = 5;     // above the boat's position: the crosshair sits clear of the boat's own health bar

  void update() override;
  // The aim point for a position and a forward axis (the heading only, ignoring pitch).
  static vec3 pointAhead(vec3 position, vec3 forward, float distance, float height);
};

}  // namespace iw
