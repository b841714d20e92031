#pragma once
// Feeds Input from SDL at the start of every frame. Add it to the world before every other
// system so input is current when widgets and components read it.
#include <functional>
#include <vector>

#include "platform/core/World.h"

union SDL_Event;

namespace iw {

class InputSystem : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Input; }
  // pumpEvents false: SDL is not polled (headless runs and tests); injected events still work.
  explicit InputSystem(bool pumpEvents = true);
  ~InputSystem() override;

  void beginFrame() override;

  // Translates one SDL event into Input state (queued for this frame's newFrame).
  void handleEvent(const SDL_Event& e);

  // Other parts that want the raw events (the GUI backend, the window for resizes).
  int addEventListener(std::function<void(const SDL_Event&)> fn);
  void removeEventListener(int id);

  // The window was closed or the OS asked the app to quit.
  bool quitRequested() const { return quit_; }
  void clearQuit() { quit_ = false; }

 private:
  void openController(int deviceIndex);
  void handleController(const SDL_Event& e);
  bool pump_;
  bool quit_ = false;
  void* controller_ = nullptr;  // SDL_GameController*
  int32_t controllerId_ = -1;
  std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
  int nextId_ = 1;
};

}  // namespace iw
