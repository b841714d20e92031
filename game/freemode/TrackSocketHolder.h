#pragma once
// Marks where the next ramp piece attaches (the far end) and where the previous one sits.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace iw {

class TrackSocketHolder : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> NextPointRef;
  Ref<Entity> PrevPointRef;

  // World positions of the sockets; an unset socket reads as the world origin.
  vec3 getNextPostion() const;
  vec3 GetPrevPosition() const;
};

}  // namespace iw
