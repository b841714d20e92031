#pragma once
// Free-mode start-up: places the chosen vehicle and the chosen number of enemies.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"

namespace iw {

class Free_Mode_GameManager : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline Free_Mode_GameManager* instance = nullptr;
  std::vector<Ref<Entity>> Player_Spawn;
  std::vector<TemplateRef> Player_Vehicles;
  std::vector<TemplateRef> Enemy_Vehicles;
  std::vector<Ref<Entity>> Enemy_Spawn;
  int32_t Selected_Vehicles = 0;
  int32_t Selected_Enemy_vehicles = 0;

  void awake() override;
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void GamePlay();

  // The player's clone (not part of the start-up's own state; other free-mode parts watch it).
  Entity* playerVehicle() const { return player_.get(); }
  // Kill and loss reports of the combat components; the free mode has no tally, so a kill is
  // only logged and a loss puts the player back at the start.
  void Enemy_Count();
  void OnFail();

 private:
  Ref<Entity> player_;
};

}  // namespace iw
