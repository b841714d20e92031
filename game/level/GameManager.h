#pragma once
// The level manager of "GamePlay": sets a level up, counts kills, ends the level and carries
// the pause, resume, restart, next-level and home steps of the panels.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Graphic.h"

namespace iw {

class GameManager : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline GameManager* instance = nullptr;

  std::vector<Ref<Entity>> Player_Spawn;
  std::vector<TemplateRef> Player_Vehicles;
  Ref<Entity> Player_Vehicle;
  std::vector<TemplateRef> Enemy_Vehicles;
  std::vector<Ref<Entity>> Enemy_Spawn;
  std::vector<int32_t> Total_Enemy;
  std::vector<std::string> Messages;
  Ref<ui::Text> Tutorial_Text;
  Ref<Entity> PausePannel, CompletePannel, FailPannel;
  Ref<Entity> Mini_Map;
  Ref<Entity> Boat_controls;
  Ref<ui::Text> Total_Enemies_Text;
  Ref<ui::Text> Currency_Text;
  bool fail = false, success = false, pause = false;
  int32_t Level_Index = 0;
  int32_t Selected_Vehicles = 0;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void Enemy_Count();
  void OnSuccess();
  void OnFail();
  void OnTimesUp();
  void PauseGame();
  void ResumeGame();
  void RestrtGame();
  void NextLevel();
  void MainMenuPannel();
  void ButtonClip();
  void Controls();

  // The level is running: not paused, completed or failed (the time's-up panel included).
  bool playing() const;

  int32_t total() const { return Total; }
  int32_t count() const { return Count; }

  // The enemy slots that level `levelIndex` spawns, in ascending order (empty off the table).
  static std::vector<int32_t> spawnSlots(int32_t levelIndex);

 private:
  void GameStart();
  void showControls(bool on);
  void showMiniMap(bool on);
  void setShowHud(bool on);
  std::string levelText() const;

  int32_t Total = 0;
  int32_t Count = 0;
  int focusListener_ = -1;
};

void setActiveIf(const Ref<Entity>& e, bool on);
void setText(const Ref<ui::Text>& t, const std::string& s);

}  // namespace iw
