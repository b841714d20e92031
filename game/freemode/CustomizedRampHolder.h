#pragma once
// Keeps the last finished track alive across scene loads. One per run: a second holder that
// appears with a later scene removes itself.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {

class CustomizedRampHolder : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline CustomizedRampHolder* instance = nullptr;
  Ref<Entity> LastRamp;

  // Takes the track under the holder (world pose kept); the first form also sets it active or not.
  void SetRampCustomDesignRamp(Entity* Ramp, bool active);
  void SetRampCustomDesignRamp(Entity* Ramp);
  bool AnyCustomRampExists() const { return LastRamp.get() != nullptr; }
  Entity* GetLastRamp() const { return LastRamp.get(); }

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  bool duplicate_ = false;
};

}  // namespace iw
