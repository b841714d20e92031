/*
 * Handles the buttons of the pause and fail panels by changing the time scale, the active panel
 * and the loaded scene. The selected level lives in the progress store, which is how
 * NextLevelButton() hands the new level to the scene it loads. The file also holds the pop-up that
 * fills its panel when enabled.
 */
#include "game/level/UiManager.h"

#include "game/level/GameManager.h"
#include "game/level/Progress.h"
#include "game/level/SoundsManager.h"
#include "game/level/StoreKeys.h"
#include "platform/core/World.h"

namespace iw {

void UiManager::awake() {
  instance = this;
  // A copy taken once; NextLevelButton() reads the store again and does not use it.
  LevelIndex = progress(*this).getInt(keys::SelectedLevelIndex, 0);
}

void UiManager::RestartButton() {
  world().reloadActiveSceneInBackground();
  // The pause and fail handlers leave the time scale at 0, so it goes back to 1 for the reloaded
  // level.
  world().setTimeScale(1);
}

void UiManager::PauseButton() {
  world().setTimeScale(0);
  setActiveIf(PausePannel, true);
}

void UiManager::ResumeButton() {
  world().setTimeScale(1);
  setActiveIf(PausePannel, false);
}

void UiManager::HomeButton() {
  world().loadScene("MainMenu");
  if (SoundsManager* sm = SoundsManager::Instance()) sm->ToMainMenu();
}

void UiManager::NextLevelButton() {
  Store& s = progress(*this);
  const int32_t level = s.getInt(keys::SelectedLevelIndex, 0);
  // Levels 0 to 8 step on, so 8 becomes 9. Level 9 is left as it is and is played again.
  if (level >= 0 && level <= 8) s.setInt(keys::SelectedLevelIndex, level + 1);
  world().setTimeScale(1);
  world().loadScene("GamePlay");
}

void UiManager::OnTimesUp() {
  setActiveIf(FailPannel, true);
  world().setTimeScale(0);
}

void UiManager::OnFail() {
  world().setTimeScale(0);
  setActiveIf(FailPannel, true);
}

void PopUp::onEnable() {
  setActiveIf(pop_up_panel, true);
  // The text is written at each enabling, so a changed text_to_show appears the next time.
  setText(pop_up_text, text_to_show);
}

void UiManager::describe() {
  TypeBuilder<UiManager>::component("UiManager")
      .field("PausePannel", &UiManager::PausePannel)
      .field("FailPannel", &UiManager::FailPannel)
      .field("LevelIndex", &UiManager::LevelIndex)
      .op("RestartButton", &UiManager::RestartButton)
      .op("PauseButton", &UiManager::PauseButton)
      .op("ResumeButton", &UiManager::ResumeButton)
      .op("HomeButton", &UiManager::HomeButton)
      .op("NextLevelButton", &UiManager::NextLevelButton)
      .op("OnTimesUp", &UiManager::OnTimesUp)
      .op("OnFail", &UiManager::OnFail);
}

void PopUp::describe() {
  TypeBuilder<PopUp>::component("PopUp")
      .field("pop_up_panel", &PopUp::pop_up_panel)
      .field("text_to_show", &PopUp::text_to_show)
      .field("pop_up_text", &PopUp::pop_up_text);
}

}  // namespace iw
