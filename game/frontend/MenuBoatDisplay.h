#pragma once
// The selected boat on the main menu's turntable while no showroom copy is on show, so the
// menu never shows an empty stage.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {

class MenuBoatDisplay : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> spot;  // where the boat stands; this entity when empty

  void update() override;

 private:
  Ref<Entity> shown_;
  int32_t shownIndex_ = -1;
};

}  // namespace iw
