#pragma once
// The on-screen drive pads stay in full view on a touch screen; on a desktop, where the keys or a
// pad drive, they fade back so they do not sit over the sea. The first touch brings them back.
#include "platform/core/Component.h"

namespace iw {

class TouchControlsFade : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float desktopAlpha = 0.12f;  // the pads' opacity while no touch screen has been seen
  float fadeSpeed = 4.0f;      // alpha per second towards the target
  void start() override;
  void update() override;

 private:
  float target() const;
};

}  // namespace iw
