#pragma once
// The level timer: counts the level's limit down in game time and fails the level at 0.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace iw {

class TimeController : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline TimeController* instance = nullptr;
  static inline bool isTimeOver = false;

  Ref<ui::Text> timecounterText;
  Ref<ui::Text> TimeUptext;
  std::vector<int32_t> timeToCompleteLevels;

  void awake() override { instance = this; }
  void start() override;
  void update() override;
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void starton_failtime();

  float remaining() const { return timeToCompleteLevel; }
  // "0" + minutes + ":" + seconds, the seconds padded to two digits.
  static std::string display(float t);

 private:
  float timeToCompleteLevel = 0;
  int32_t remainder = 0;
};

}  // namespace iw
