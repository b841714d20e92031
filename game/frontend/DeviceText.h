#pragma once
// A caption that names the input in hand: the mouse's words on a desktop, a finger's on a touch
// screen (the menu's hint says "scroll to zoom" only where there is a wheel).
#include <string>

#include "platform/core/Component.h"

namespace iw {

class DeviceText : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::string desktopText;
  std::string touchText;
  void onEnable() override;
  void update() override;

 private:
  void show();
};

}  // namespace iw
