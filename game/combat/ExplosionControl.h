#pragma once
// A keyboard switch for trying explosions out: Q and E set off two prepared explosions, W
// swaps one wall for another. Releasing a key undoes nothing.
#include "platform/core/Component.h"

namespace iw {

class ExplosionControl : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> explosion1;
  Ref<Entity> explosion2;
  Ref<Entity> wall2;
  Ref<Entity> wall1;

  void update() override;
};

}  // namespace iw
