/*
 * Types a message into a text line one character at a time. Typer() stores the message and starts
 * TypeIn(), which waits, writes ever longer prefixes and then starts clearText() to hide the
 * parent panel and empty the line.
 */
#include "game/level/Typing.h"

#include "platform/core/Entity.h"

namespace iw {

// Cuts fall only where a new character begins: UTF-8 continuation bytes have the top bits 10. "aé"
// is three bytes long and gives 0, 1, 3.
std::vector<size_t> utf8Prefixes(const std::string& s) {
  std::vector<size_t> out{0};
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool continuation = (c & 0xC0) == 0x80;
    if (i > 0 && !continuation) out.push_back(i);
  }
  if (!s.empty()) out.push_back(s.size());
  return out;
}

void Typing::awake() {
  if (!textComp) textComp = Ref<ui::Text>(entity().getComponent<ui::Text>());
}

void Typing::Typer(std::string msg, float startTime) {
  message = std::move(msg);
  startdelay = startTime;
  startRoutine(TypeIn());
}

Routine Typing::TypeIn() {
  co_await Wait{startdelay};
  // The local copy keeps this run on one text even if message changes while it waits.
  const std::string msg = message;
  for (size_t n : utf8Prefixes(msg)) {
    if (ui::Text* t = textComp.get()) t->text = msg.substr(0, n);
    co_await Wait{typingDelay};
  }
  startRoutine(clearText());
}

Routine Typing::clearText() {
  co_await Wait{4.0f};
  if (Entity* panel = entity().parent()) panel->setActive(false);
  if (ui::Text* t = entity().getComponent<ui::Text>()) t->text = "";
}

void Typing::describe() {
  TypeBuilder<Typing>::component("Typing")
      .field("message", &Typing::message)
      .field("textComp", &Typing::textComp)
      .field("startdelay", &Typing::startdelay)
      .field("typingDelay", &Typing::typingDelay)
      .op("Typer", &Typing::Typer);
}

}  // namespace iw
