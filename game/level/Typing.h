#pragma once
// The briefing typewriter: types a message into its text line, holds it, then hides the panel.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Graphic.h"

namespace iw {

class Typing : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::string message = "Hello World";
  Ref<ui::Text> textComp;
  float startdelay = 2.0f;
  float typingDelay = 0.01f;

  void awake() override;
  void Typer(std::string msg, float startTime);

 private:
  Routine TypeIn();
  Routine clearText();
};

// Byte lengths of the first 0, 1, 2, ... characters of a UTF-8 text, so typing never splits one.
std::vector<size_t> utf8Prefixes(const std::string& s);

}  // namespace iw
