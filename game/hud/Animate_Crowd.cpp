/*
 * Shows a sheet of frames by shifting the main texture's offset: start() sets up a repeating call
 * to Anim(), which shows the current frame and then advances.
 */
#include "game/hud/Animate_Crowd.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace iw {

// Frame 5 is column 1, row 2, so its offset is (0.5, 0.5).
vec2 Animate_Crowd::frameOffset(int32_t s) {
  return {(s % 2) * 0.5f, float(s / 2) * 0.25f};
}

void Animate_Crowd::start() {
  Rend = getComponent<MeshRenderer>();
  StartDelay = Random::range(0.1f, 0.75f);
  invokeRepeating("Anim", StartDelay, TimeDiff);
}

void Animate_Crowd::Anim() {
  // step is a registered field and may arrive with any value.
  if (step < 0 || step > 7) {
    log::warn("Animate_Crowd on '{}': step {} is outside 0..7, starting the cycle again", entity().name, step);
    step = 0;
  }
  if (MeshRenderer* r = Rend.get())
    if (Material* m = r->material()) m->setTextureOffset("_MainTex", frameOffset(step));
  // Advances even without a renderer or material.
  step = (step + 1) % 8;
}

void Animate_Crowd::describe() {
  TypeBuilder<Animate_Crowd>::component("Animate_Crowd")
      .field("Rend", &Animate_Crowd::Rend)
      .field("TimeDiff", &Animate_Crowd::TimeDiff)
      .field("StartDelay", &Animate_Crowd::StartDelay)
      .field("step", &Animate_Crowd::step)
      .op("Anim", &Animate_Crowd::Anim);
}

}  // namespace iw
