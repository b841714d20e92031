#include "platform/services/Clipboard.h"

#include <SDL.h>

namespace iw::clipboard {

namespace {
std::string& local() {
  static std::string text;
  return text;
}
// SDL's clipboard needs the video subsystem; headless runs never start it.
bool system() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

bool setText(const std::string& text) {
  local() = text;
  return !system() || SDL_SetClipboardText(text.c_str()) == 0;
}

std::string getText() {
  if (!system()) return local();
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

}  // namespace iw::clipboard
