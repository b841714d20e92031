/*
 * Runs the minimap: the rig follows a target, items spawn and move markers, and the marker
 * component adjusts how they sit on the map. The rig publishes itself through the static instance
 * in awake, so an item's start can hand it the player and later find its camera. Items move their
 * markers in update; the marker's lateUpdate then flattens and pins them. Before a camera culls, a
 * hook shows or hides each item's marker renderers for that camera.
 */
#include "game/hud/MiniMapBehavior.h"

#include "game/hud/HudPalette.h"
#include "platform/render/Material.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

namespace {
// Also treats an entity already being destroyed as gone, so followers stop at its last pose.
Entity* live(const Ref<Entity>& r) {
  Entity* e = r.get();
  return e && !e->isBeingDestroyed() ? e : nullptr;
}
}  // namespace

void MiniMapBehavior::awake() { instance = this; }

void MiniMapBehavior::onDestroy() {
  // Clears the pointer only if it is still ours, since a newer rig may have replaced it.
  if (instance == this) instance = nullptr;
}

Camera* MiniMapBehavior::minimapCamera() const { return entity().getComponentInChildren<Camera>(true); }

void MiniMapBehavior::update() {
  Entity* t = live(Target);
  if (!t) return;
  if (FollowTargetPosition) {
    const vec3 tp = t->renderPosition();  // where the boat is drawn, so it sits still on the map
    // Only x and z follow; the rig keeps its own height above the map.
    entity().setPosition(vec3(tp.x, entity().position().y, tp.z));
  }
  // A target yaw of 30 gives rig angles (90, 120, 0).
  if (FollowTargetRotation) entity().setEulerAngles(rigEuler(eulerFromQuat(t->renderRotation()).y));
}

void MiniMapItem::start() {
  // An explicitly set Target wins over the item's own entity.
  if (FollowThisTranform && !Target) Target = &entity();
  Entity* t = Target.get();
  if (!t) {
    log::warn("MiniMapItem on '{}' has no target and FollowThisTranform is clear: no marker", entity().path());
    return;
  }
  if (Template* tmpl = RepresentativeTemplate.get()) {
    RepresentativeInst = world().instantiate(*tmpl, t->position(), t->rotation());
  } else {
    log::warn("MiniMapItem on '{}' has no RepresentativeTemplate: no marker", entity().path());
  }
  // Independent of the marker: a player item without a template still gives the rig its target.
  if (IsPlayer) {
    if (MiniMapBehavior::instance) MiniMapBehavior::instance->AssignTarget(t);
    else log::warn("MiniMapItem on '{}' marks the player but the scene has no MiniMapBehavior", entity().path());
  }
  if (Entity* m = RepresentativeInst.get()) {
    std::vector<MeshRenderer*> rs;
    m->getComponentsInChildren<MeshRenderer>(rs, true);
    for (MeshRenderer* r : rs) markerRenderers_.push_back(r);
  }
  // The hook captures this, so preCull_ must be reset before the item goes away; onDisable does
  // that.
  if (RenderSystem* rs = RenderSystem::active(); rs && RepresentativeInst)
    preCull_ = rs->addPreCull([this](Camera& cam) { showFor(cam); });
}

void MiniMapItem::showFor(Camera& cam) {
  Entity* m = RepresentativeInst.get();
  if (!m) return;
  const Camera* mini = MiniMapBehavior::instance ? MiniMapBehavior::instance->minimapCamera() : nullptr;
  // Without a minimap camera nobody should see them: they would hang in the sky of the main view.
  const bool show = mini && &cam == mini;
  // Runs for every camera, so visibility left by the previous one is always overwritten.
  for (auto& r : markerRenderers_)
    if (MeshRenderer* p = r.get()) p->visible = show;
}

vec3 MiniMapMarker::pinInside(vec3 p, vec3 centre, vec3 right, vec3 up, float limitX, float limitY) {
  const vec3 rel = p - centre;
  const float x = glm::dot(rel, right), y = glm::dot(rel, up);
  const float ax = std::abs(x), ay = std::abs(y);
  if (ax <= limitX && ay <= limitY) return p;
  // One factor scales both axes, which keeps the direction from the centre. With limits of 10, an
  // offset of (20, 5) gives k = 0.5 and lands at (10, 2.5).
  const float k = std::min(ax > limitX ? limitX / ax : 1.0f, ay > limitY ? limitY / ay : 1.0f);
  const vec3 q = centre + right * (x * k) + up * (y * k);
  return vec3(q.x, p.y, q.z);  // the marker keeps its own height
}

void MiniMapMarker::start() {
  const HudPalette& pal = HudPalette::current();
  // With the standard palette the template's own colours stay untouched.
  if (!pal.colourBlind) return;
  Color c;
  switch (HudRole(Role)) {
    case HudRole::Player: c = pal.player; break;
    case HudRole::Enemy: c = pal.enemy; break;
    case HudRole::Pickup: c = pal.pickup; break;
    // A Role outside these three keeps its colours too.
    default: return;
  }
  std::vector<MeshRenderer*> parts;
  entity().getComponentsInChildren(parts, true);
  for (MeshRenderer* r : parts) {
    if (r->entity().name == "Outline") continue;
    r->color = c;
    if (Material* m = r->material()) m->setColor(c);
  }
}

void MiniMapMarker::lateUpdate() {
  // Must precede the early returns below, because it applies even when the marker isn't pinned.
  if (HeadingOnly) entity().setEulerAngles(vec3(0, entity().eulerAngles().y, 0));
  if (!KeepOnMap || !MiniMapBehavior::instance) return;
  const Camera* mini = MiniMapBehavior::instance->minimapCamera();
  if (!mini || !mini->orthographic) return;
  const Entity& ce = mini->entity();
  // orthographicSize is half the view's height: 50 with an inset of 0.9 gives 45 up and down, and
  // 90 sideways at aspect 2.
  const float half = mini->orthographicSize * EdgeInset;
  const vec3 c = ce.position(), right = ce.right(), up = ce.up();
  // Horizontal axes of a camera looking down; the height is the marker's own.
  const vec3 centre(c.x, entity().position().y, c.z);
  // Sharing the marker's height with the centre leaves a purely horizontal offset to measure.
  entity().setPosition(pinInside(entity().position(), centre, right, up, half * mini->aspect(), half));
}

void MiniMapItem::update() {
  Entity* t = live(Target);
  Entity* m = RepresentativeInst.get();
  if (!t || !m) return;
  if (FollowPosition) m->setPosition(t->renderPosition());
  if (FollowRotation) m->setRotation(t->renderRotation());
}

void MiniMapItem::onDisable() {
  // Drops the hook first, so no camera callback runs against a marker being torn down. Clearing
  // RepresentativeInst then makes update return early.
  preCull_.reset();
  if (Entity* m = RepresentativeInst.get()) world().destroy(m);
  RepresentativeInst = nullptr;
  markerRenderers_.clear();
}

void MiniMapBehavior::describe() {
  TypeBuilder<MiniMapBehavior>::component("MiniMapBehavior")
      .field("FollowTargetPosition", &MiniMapBehavior::FollowTargetPosition)
      .field("FollowTargetRotation", &MiniMapBehavior::FollowTargetRotation)
      .field("Target", &MiniMapBehavior::Target)
      .staticField("instance", &MiniMapBehavior::instance)
      .op("AssignTarget", &MiniMapBehavior::AssignTarget);
}

void MiniMapMarker::describe() {
  TypeBuilder<MiniMapMarker>::component("MiniMapMarker")
      .field("HeadingOnly", &MiniMapMarker::HeadingOnly)
      .field("KeepOnMap", &MiniMapMarker::KeepOnMap)
      .field("EdgeInset", &MiniMapMarker::EdgeInset)
      .field("Role", &MiniMapMarker::Role)
      .computed("fillColour", [](MiniMapMarker& m) {
        // The colour the map shows (#rrggbb): the first part that is not the outline.
        std::vector<MeshRenderer*> parts;
        m.entity().getComponentsInChildren(parts, true);
        for (MeshRenderer* r : parts)
          if (r->entity().name != "Outline") {
            // Room for '#', six digits and the terminator.
            char hex[8];
            // Clamping keeps each channel to two digits; 0.5 becomes 128, printed as 80.
            auto b = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", b(r->color.r), b(r->color.g), b(r->color.b));
            return std::string(hex);
          }
        // Empty when the marker has no part besides its outline.
        return std::string();
      });
}

void MiniMapItem::describe() {
  TypeBuilder<MiniMapItem>::component("MiniMapItem")
      .field("IsPlayer", &MiniMapItem::IsPlayer)
      .field("FollowThisTranform", &MiniMapItem::FollowThisTranform)
      .field("Target", &MiniMapItem::Target)
      .field("RepresentativeTemplate", &MiniMapItem::RepresentativeTemplate)
      .field("FollowRotation", &MiniMapItem::FollowRotation)
      .field("FollowPosition", &MiniMapItem::FollowPosition)
      .field("RepresentativeInst", &MiniMapItem::RepresentativeInst);
}

}  // namespace iw
