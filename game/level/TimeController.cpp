/*
 * Counts the level's time limit down each frame, writes it to the counter text and reports one
 * failure to the level manager when it runs out. start() picks the limit and update() does the
 * counting. isTimeOver is static and outlives the component, so start() has to clear it for each
 * level.
 */
#include "game/level/TimeController.h"

#include <cmath>

#include "game/level/GameManager.h"
#include "game/level/Progress.h"
#include "platform/core/World.h"

namespace iw {

// 75.5 gives 15 seconds and 1 minute, shown as "01:15"; -0.3 truncates to 0 and shows "00:00".
std::string TimeController::display(float t) {
  const int32_t seconds = static_cast<int32_t>(t) % 60;  // keeps the sign of t
  const int32_t minutes = static_cast<int32_t>(std::fabs(t / 60.0f));
  std::string s = "0" + std::to_string(minutes) + ":";
  if (seconds <= 9) s += "0";
  return s + std::to_string(seconds);
}

void TimeController::start() {
  // The limits repeat every ten levels: level 13 uses entry 3.
  remainder = GameManager::instance ? GameManager::instance->Level_Index % 10 : 0;
  const int32_t* limit = tableEntry(timeToCompleteLevels, remainder, "TimeController", "timeToCompleteLevels");
  timeToCompleteLevel = limit ? static_cast<float>(*limit) : 0.0f;
  isTimeOver = false;
}

void TimeController::update() {
  const float t = timeToCompleteLevel;
  // Counting stops at the first value below 0.
  if (t >= 0) timeToCompleteLevel -= world().time().deltaTime;
  // isTimeOver keeps the failure to one report, though the time stays below 0 on the following
  // frames.
  if (timeToCompleteLevel < 0 && !isTimeOver) {
    if (ui::Text* up = TimeUptext.get()) {
      if (Entity* panel = up->entity().parent()) panel->setActive(true);
      up->text = "Time's Up You Are Late ";
    }
    if (GameManager::instance) GameManager::instance->OnFail();
    isTimeOver = true;
  }
  setText(timecounterText, display(t));
}

void TimeController::starton_failtime() {
  // Gives ten more seconds; clearing the flag lets the timer fail the level again.
  timeToCompleteLevel = 10;
  isTimeOver = false;
}

void TimeController::describe() {
  TypeBuilder<TimeController>::component("TimeController")
      .field("timecounterText", &TimeController::timecounterText)
      .field("TimeUptext", &TimeController::TimeUptext)
      .field("timeToCompleteLevels", &TimeController::timeToCompleteLevels)
      .computed("timeToCompleteLevel", [](TimeController& t) { return t.remaining(); })
      .computed("isTimeOver", [](TimeController&) { return TimeController::isTimeOver; })
      .op("starton_failtime", &TimeController::starton_failtime);
}

}  // namespace iw
