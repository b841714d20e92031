/*
 * Turns SDL events into the events that Input queues, so real devices and automation reach the
 * game by the same path. Once a frame, beginFrame drains the SDL queue through handleEvent, which
 * picks a translator for mouse, finger or controller events, and then calls Input::newFrame to
 * apply what was queued. The translators convert units, axis directions and button numbers to the
 * conventions of Input.h. One controller is in use at a time: its handle and instance id are set
 * and cleared together, and the id decides which controller events count.
 */
#include "platform/input/InputSystem.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace iw {

namespace detail_input {
// Takes 1 and a name when a controller is opened, 0 and an empty name when it is unplugged.
void setGamepad(int count, std::string name);
}

// With pumpEvents false no device is opened and beginFrame polls nothing, which leaves input to
// injected events.
InputSystem::InputSystem(bool pumpEvents) : pump_(pumpEvents) {
  if (!pump_) return;
  // A failure here only warns, so keyboard, mouse and touch work without controller support.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::warn("no game controller support: {}", SDL_GetError());
  if (SDL_GetNumTouchDevices() > 0) Input::setTouchSupported(true);
  // A failed open leaves controller_ null, so the loop tries the next device. With a plain
  // joystick at 0 and a controller at 1, device 1 is opened.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
    if (SDL_IsGameController(i)) openController(i);
}

InputSystem::~InputSystem() {
  if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
}

// The index is only a position in SDL's present device list. Later events carry the instance id,
// so that is what gets stored for matching them.
void InputSystem::openController(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    log::warn("cannot open game controller {}: {}", deviceIndex, SDL_GetError());
    return;
  }
  controller_ = c;
  controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  const char* n = SDL_GameControllerName(c);
  detail_input::setGamepad(1, n ? n : "game controller");
  log::info("game controller connected: {}", n ? n : "?");
}

void InputSystem::beginFrame() {
  if (pump_ && SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
  }
  // Closing the window ends the run through the world, which the application loop polls.
  if (quit_)
    if (World* w = World::currentOrNull()) w->requestQuit();
  // Must follow the polling: events queued above then count in this frame, not the next. It also
  // runs without pumping, so injected events are still applied.
  Input::newFrame();
}

// The returned id is the one stored with the entry; the counter moves on afterwards, so ids are
// not reused after a removal.
int InputSystem::addEventListener(std::function<void(const SDL_Event&)> fn) {
  listeners_.emplace_back(nextId_, std::move(fn));
  return nextId_++;
}

void InputSystem::removeEventListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

// Count stands for a button the game has no name for; handleController drops it.
static GamepadButton padButton(uint8_t b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    default: return GamepadButton::Count;
  }
}

// Window coordinates are points; the game works in drawable pixels, y up.
static vec2 toScreen(int x, int y) {
  // With a ratio of 2 and a height of 1000 pixels, the point (100, 50) becomes (200, 900).
  const float r = Screen::pixelRatio();
  return vec2(float(x) * r, float(Screen::height()) - float(y) * r);
}

static void injectMouse(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      Input::injectMouseMove(toScreen(e.motion.x, e.motion.y), e.motion.which == SDL_TOUCH_MOUSEID);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL numbers middle before right, while MouseButton has Right = 1 and Middle = 2, so a
      // plain cast would swap them. Side buttons give -1 and are ignored.
      const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b >= 0)
        Input::injectMouseButton(MouseButton(b), e.type == SDL_MOUSEBUTTONDOWN, toScreen(e.button.x, e.button.y),
                                 e.button.which == SDL_TOUCH_MOUSEID);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports its steps with the sign reversed; multiplying by -1 restores it.
      // The precise values keep fractions of a step.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Input::injectScroll(vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
      break;
    }
  }
}

static void injectFinger(const SDL_Event& e) {
  // Finger positions are normalised to the window, top-left origin.
  const vec2 p(e.tfinger.x * float(Screen::width()), (1.0f - e.tfinger.y) * float(Screen::height()));
  const TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                      : e.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                 : TouchPhase::Moved;
  Input::injectTouch(int64_t(e.tfinger.fingerId), ph, p);
}

static void injectPadAxis(const SDL_ControllerAxisEvent& e) {
  float v = float(e.value) / 32767.0f;
  GamepadAxis a;
  switch (e.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: a = GamepadAxis::LeftX; break;
    // SDL counts stick y as positive downwards, so a raw 16384 leaves here as about -0.5.
    case SDL_CONTROLLER_AXIS_LEFTY: a = GamepadAxis::LeftY; v = -v; break;  // up is positive
    case SDL_CONTROLLER_AXIS_RIGHTX: a = GamepadAxis::RightX; break;
    case SDL_CONTROLLER_AXIS_RIGHTY: a = GamepadAxis::RightY; v = -v; break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: a = GamepadAxis::LeftTrigger; break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: a = GamepadAxis::RightTrigger; break;
    default: a = GamepadAxis::Count;
  }
  if (a != GamepadAxis::Count) Input::injectGamepadAxis(a, v);
}

// Plugging and unplugging, and the input of the one controller in use.
void InputSystem::handleController(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // SDL also announces controllers that were attached at startup, so this check keeps the one
      // in use from being replaced.
      if (!controller_) openController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // For a removal, which holds the instance id; for an addition it is the device index.
      if (controller_ && e.cdevice.which == controllerId_) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
        controller_ = nullptr;
        controllerId_ = -1;
        detail_input::setGamepad(0, {});
        log::info("game controller disconnected");
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.which == controllerId_) injectPadAxis(e.caxis);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.which == controllerId_) {
        const GamepadButton b = padButton(e.cbutton.button);
        if (b != GamepadButton::Count) Input::injectGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
  }
}

void InputSystem::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a held key is queued as one press. The name follows the
      // keyboard layout, not the key's physical place.
      if (e.key.repeat == 0) Input::injectKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT: Input::injectText(e.text.text); break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: injectMouse(e); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: injectFinger(e); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: handleController(e); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::injectFocus(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Input::injectFocus(true);
      break;
    case SDL_APP_WILLENTERBACKGROUND: Input::injectBackground(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Input::injectBackground(false); break;
    case SDL_APP_TERMINATING: quit_ = true; break;
    case SDL_APP_LOWMEMORY: Input::notifyLowMemory(); break;
    default: break;
  }
  // Listeners get every event, including types ignored above. What was just queued is not applied
  // until newFrame, so Input still shows the previous frame's state to them.
  for (auto& [id, fn] : listeners_) fn(e);
}

}  // namespace iw
