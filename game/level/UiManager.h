#pragma once
// Lean panel-button handlers: the level manager's steps without its bookkeeping.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/ui/Graphic.h"

namespace iw {

class UiManager : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline UiManager* instance = nullptr;
  Ref<Entity> PausePannel;
  Ref<Entity> FailPannel;
  int32_t LevelIndex = 0;

  void awake() override;
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void RestartButton();
  void PauseButton();
  void ResumeButton();
  void HomeButton();
  void NextLevelButton();
  void OnTimesUp();
  void OnFail();
};

// Shows its message panel each time its own entity is switched on.
class PopUp : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> pop_up_panel;
  std::string text_to_show;
  Ref<ui::Text> pop_up_text;
  void onEnable() override;
};

}  // namespace iw
