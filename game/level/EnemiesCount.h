#pragma once
// A stand-alone enemy counter for scene bindings; the level manager keeps the tally that counts.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace iw {

class EnemiesCount : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline EnemiesCount* instance = nullptr;
  static inline int32_t Total = 0;
  static inline int32_t Count = 0;

  std::vector<int32_t> Total_Enemy;
  Ref<ui::Text> Total_Enemies_Text;

  void awake() override { instance = this; }
  void start() override;
  void update() override;
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void Enemy_Count() { Count -= 1; }
};

}  // namespace iw
