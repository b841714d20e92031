/*
 * Both components look up the main camera once in start and turn their entity on each update; with
 * no camera the rotation stays as it is.
 */
#include "game/hud/LookAtCamera.h"

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "game/GameTags.h"

namespace iw {

void LookAtCamera::start() { camera = world().findWithTag(tags::MainCamera); }

void LookAtCamera::update() {
  if (Entity* c = camera.get()) entity().lookAt(c->position(), kUp);
}

void BarLookAtCamera::start() { camera = world().findWithTag(tags::MainCamera); }

void BarLookAtCamera::update() {
  if (Entity* c = camera.get()) {
    const vec3 p = entity().position();
    // Aims at the camera mirrored through the panel: panel x 10 and camera x 4 give 16, so forward
    // points away.
    entity().lookAt(2.0f * p - c->position(), kUp);
  }
}

void LookAtCamera::describe() {
  TypeBuilder<LookAtCamera>::component("LookAtCamera").field("camera", &LookAtCamera::camera);
}

void BarLookAtCamera::describe() {
  TypeBuilder<BarLookAtCamera>::component("BarLookAtCamera").field("camera", &BarLookAtCamera::camera);
}

}  // namespace iw
