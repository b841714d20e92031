/*
 * Keeps the minimap rig over its target and gives marked entities a marker copy. An item's start()
 * creates the marker, hands the player's target to the rig and registers a pre-cull hook. From
 * then on update() moves the marker, while the hook switches its renderers on or off for each
 * camera about to draw. onDisable() takes the hook and the marker down again.
 */
#include "game/hud/MiniMapBehavior.h"

#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

namespace {
// A reference can still resolve while its entity is being destroyed; treating that as empty stops
// the following at once.
Entity* live(const Ref<Entity>& r) {
  Entity* e = r.get();
  return e && !e->isBeingDestroyed() ? e : nullptr;
}
}  // namespace

void MiniMapBehavior::awake() { instance = this; }

void MiniMapBehavior::onDestroy() {
  // Another rig may have taken over in its awake(), and its registration must survive this one's
  // end.
  if (instance == this) instance = nullptr;
}

Camera* MiniMapBehavior::minimapCamera() const { return entity().getComponentInChildren<Camera>(true); }

void MiniMapBehavior::update() {
  Entity* t = live(Target);
  if (!t) return;
  if (FollowTargetPosition) {
    const vec3 tp = t->position();
    // Only x and z follow, so the rig keeps its own height above the map.
    entity().setPosition(vec3(tp.x, entity().position().y, tp.z));
  }
  if (FollowTargetRotation) entity().setEulerAngles(rigEuler(t->eulerAngles().y));
}

void MiniMapItem::start() {
  // An explicitly set Target takes precedence over the item's own entity.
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
  if (IsPlayer) {
    if (MiniMapBehavior::instance) MiniMapBehavior::instance->AssignTarget(t);
    else log::warn("MiniMapItem on '{}' marks the player but the scene has no MiniMapBehavior", entity().path());
  }
  if (Entity* m = RepresentativeInst.get()) {
    std::vector<MeshRenderer*> rs;
    m->getComponentsInChildren<MeshRenderer>(rs, true);
    // The renderers are gathered once here, so showFor() need not search the marker for every
    // camera.
    for (MeshRenderer* r : rs) markerRenderers_.push_back(r);
  }
  // The hook is registered only when a marker exists. It captures `this`, so it must not outlive
  // the item.
  if (RenderSystem* rs = RenderSystem::active(); rs && RepresentativeInst)
    preCull_ = rs->addPreCull([this](Camera& cam) { showFor(cam); });
}

void MiniMapItem::showFor(Camera& cam) {
  Entity* m = RepresentativeInst.get();
  if (!m) return;
  const Camera* mini = MiniMapBehavior::instance ? MiniMapBehavior::instance->minimapCamera() : nullptr;
  // Without a minimap camera the markers stay visible, so a scene can still show them.
  const bool show = !mini || &cam == mini;
  // Visibility is written both ways on each call, because the previous camera may have left the
  // opposite value.
  for (auto& r : markerRenderers_)
    if (MeshRenderer* p = r.get()) p->visible = show;
}

void MiniMapItem::update() {
  Entity* t = live(Target);
  Entity* m = RepresentativeInst.get();
  if (!t || !m) return;
  if (FollowPosition) m->setPosition(t->position());
  if (FollowRotation) m->setRotation(t->rotation());
}

void MiniMapItem::onDisable() {
  // The hook goes first, so no camera can call showFor() while the marker and its list are being
  // cleared.
  preCull_.reset();
  if (Entity* m = RepresentativeInst.get()) world().destroy(m);
  RepresentativeInst = nullptr;
  markerRenderers_.clear();
}

}  // namespace iw
