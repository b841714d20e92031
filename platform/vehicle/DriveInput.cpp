/*
 * Moves a hold input's value along the shared ramp each frame and finds the drive input among an
 * entity's components.
 */
#include "platform/vehicle/DriveInput.h"

#include "platform/core/Entity.h"
#include "platform/core/World.h"

namespace iw {

// The ramp is rebuilt from the fields each frame, so a value written to input from outside is
// where it continues.
void HoldInput::update() {
  HoldRamp r{input, sensitivity, pressing_};
  r.step(world().time().deltaTime);
  input = r.input;
}

DriveInput* findDriveInput(Entity* e) {
  if (!e) return nullptr;
  for (auto& c : e->components())
    if (auto* d = cachedCast<DriveInput>(c.get())) return d;
  return nullptr;
}

void HoldInput::describe() {
  TypeBuilder<HoldInput>::component("HoldInput")
      .field("input", &HoldInput::input)
      .field("sensitivity", &HoldInput::sensitivity)
      .computed("pressing", [](HoldInput& h) { return h.pressing(); })
      .op("OnPress", &HoldInput::OnPress);
}

}  // namespace iw
