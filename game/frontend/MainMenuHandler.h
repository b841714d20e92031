#pragma once
// The main menu: a row of panels of which at most one is shown, the loading screen, and the
// boat showroom where the catalogue's boats are stepped through, bought and selected before
// the player leaves for a level or the free mode.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Entity.h"

namespace iw {

namespace ui {
class Text;
class Image;
}  // namespace ui

class MainMenuHandler : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr float kLoadingDelay = 10.0f;  // seconds of game time before "GamePlay" loads

  std::vector<Ref<Entity>> Menus;
  Ref<Entity> loadingScreen;
  Ref<Entity> carSpawnLocation;
  Ref<Entity> buyCarButton;
  Ref<Entity> selectCarButton;
  Ref<ui::Text> currency;
  Ref<ui::Text> Count_Text;
  // Optional: says what the counter means ("1 enemy boat"): the count is the last enemy slot,
  // so 0 is one enemy and -1 none. The free mode fills at most FreeModeEnemySlots.
  Ref<ui::Text> EnemiesHint;
  int32_t FreeModeEnemySlots = 10;
  static std::string enemiesHint(int32_t count, int32_t slots);
  Ref<Entity> WheelButton;
  Ref<Entity> steeringButton;
  Ref<Entity> ColorButton;
  Ref<Entity> ConfigrationButton;
  Ref<Entity> CustomizeButton;
  // Optional: fills from 0 to 1 while the loading screen waits for "GamePlay".
  Ref<ui::Image> loadingBar;
  // Optional: shown when a purchase is refused, with how much is missing written into the text;
  // hidden again when another boat is shown or the boat is bought.
  Ref<Entity> notEnoughPanel;
  Ref<ui::Text> notEnoughText;
  // Optional: shown beside BUY while the boat on show is not owned, saying how to ride one.
  Ref<Entity> notOwnedHint;

  std::vector<Ref<Entity>> createdCars;
  int32_t carIndex = 0;
  int32_t Count = 0;

  static MainMenuHandler* Instance();

  void awake() override;
  void update() override;
  void onDestroy() override;

  void EnableMenu(Ref<Entity> activeMenu);
  void SpawnCar();
  void PositiveCarIndex();
  void NegativeCarIndex();
  void BuyCar();
  void SelectCar();
  // Back to the boat the player rides (the stored selection), not shown yet: the showroom then
  // opens on an owned boat, with its start buttons, after a browse that ended on one for sale.
  void ReturnToSelectedCar();
  void BackButtonToLevelSelection();
  void SelectLevel(int32_t LevelIndex);
  void SelectTrack(int32_t TrackIndex);
  void SelectMode(int32_t _modeIndex);
  void SelectCarAndGo();
  void SelectCarAndGo_FreeMode();
  void loading();
  void EnemyPositiveCarIndex();
  void EnemyNegativeCarIndex();
  void CustomButtonOff();
  void ButtonClip();
  void ButtonClip(AudioClipPtr clip);
  void ExitButton();
  void ButtonNO();
  void QuitGame();
  void moreapps();
  void rateus();
  void playstat();
  void Backstat();
  void Backstat1();

  // The ownership key of showroom boat i ("" when there is no such boat).
  std::string ownershipKey(int32_t i) const;
  bool loadingPending() const { return loadingStarted_ >= 0; }

 private:
  void CreateCars();
  void storeCount();
  static inline Ref<MainMenuHandler> _instance;
  double loadingStarted_ = -1;
  int64_t shownHint_ = INT64_MIN;
};

}  // namespace iw
