#pragma once
// The first level's how-to-drive card. It shows the controls of the device in hand (the touch
// pads on a touch screen, keys and pad elsewhere) and stays until the player has driven and
// steered a little, or for at most `maxSeconds`, then fades out: long enough to read and try,
// without hiding the fight for the rest of the level.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace iw {

class ControlsHint : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> desktop;       // the keyboard and gamepad columns
  Ref<Entity> touch;         // the touch pads' column
  float driveSeconds = 2.5f; // of throttle held before the card has done its job
  float steerSeconds = 0.8f; // of steering held
  float maxSeconds = 30;     // game seconds it stays at most
  float fadeSeconds = 0.6f;
  // The card's height while the touch column shows (0: as authored). The touch column is
  // shorter, and on a wide phone the card must end above the steering pads.
  float touchHeight = 0;

  bool learned() const { return drove_ >= driveSeconds && steered_ >= steerSeconds; }

  void onEnable() override;
  void update() override;

 private:
  void showDevice();
  float drove_ = 0, steered_ = 0, shown_ = 0, fade_ = 0;
  float authoredHeight_ = -1;
};

}  // namespace iw
