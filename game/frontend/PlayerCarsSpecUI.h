#pragma once
// One stats panel per catalogue boat, stepped by the same arrows as the showroom so
// it stays in step with it.
#include <vector>

#include "platform/core/Entity.h"

namespace iw {

class PlayerCarsSpecUI : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::vector<Ref<Entity>> List;
  int32_t carIndex = 0;

  void start() override;
  void PositiveCarIndex();
  void NegativeCarIndex();
  // The panel of the boat the player rides (the stored selection), as the showroom reopens on it.
  void ShowSelected();

 private:
  void show(bool on);
};

}  // namespace iw
