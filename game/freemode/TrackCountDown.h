#pragma once
// The countdown display shown when the boat has been off the track too long: counts the last
// seconds down on its label.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {
namespace ui {
class Text;
}

class TrackCountDown : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<ui::Text> Label;
  float Seconds = 3;
  std::string Message = "BACK TO THE TRACK!";

  void start() override;
  void update() override;

 private:
  void show();
  float elapsed_ = 0;
  int shown_ = -1;
};

// The editing camera of the ramp editor: keeps an offset from its target and looks at it.
class TrackEditorCamera : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> target;
  vec3 offset{16, 10, -14};
  vec3 lookOffset{0, 1, 6};
  float smoothing = 4;  // 1/s

  void lateUpdate() override;

 private:
  bool placed_ = false;
};

}  // namespace iw
