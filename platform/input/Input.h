#pragma once
// Player input as the game reads it: mouse, touches, keys, gamepad, focus. The InputSystem
// fills it from SDL events at the start of every frame; automation injects the same events by
// hand. Positions are screen pixels with the origin at the bottom left (the engine's screen
// convention); guiPosition variants are top-left, like GUI rectangles.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace iw {

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int64_t id = 0;           // stable while the finger is down
  vec2 position{0};         // pixels, bottom-left origin
  vec2 delta{0};            // movement since last frame
  TouchPhase phase = TouchPhase::Began;
  float pressure = 1;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

// One pointer for the widgets: the mouse (id kMousePointer) or a finger (its touch id).
struct Pointer {
  static constexpr int64_t kMousePointer = -1;
  int64_t id = kMousePointer;
  vec2 position{0};  // pixels, bottom-left origin
  vec2 delta{0};
  bool held = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
};

class Input {
 public:
  // ---- keys, by name: "W", "Up", "Space", "Escape", "Left Shift", "Return" (case-insensitive;
  // "Enter", "Shift", "Ctrl", "Esc" are accepted as well) ----
  static bool getKey(std::string_view name);
  static bool getKeyDown(std::string_view name);  // went down this frame
  static bool getKeyUp(std::string_view name);    // went up this frame
  static bool anyKey();
  static bool anyKeyDown();
  // The name of a key that went down this frame (the first by name), or empty: for rebinding.
  static std::string keyDownThisFrame();

  // ---- mouse ----
  static vec2 mousePosition();
  static vec2 mouseGuiPosition();
  static bool getMouseButton(MouseButton b);
  static bool getMouseButtonDown(MouseButton b);
  static bool getMouseButtonUp(MouseButton b);
  static bool getMouseButton(int b) { return getMouseButton(MouseButton(b)); }
  static bool getMouseButtonDown(int b) { return getMouseButtonDown(MouseButton(b)); }
  static bool getMouseButtonUp(int b) { return getMouseButtonUp(MouseButton(b)); }
  static vec2 mouseDelta();      // pixels this frame, y up
  static vec2 mouseScrollDelta(); // wheel steps this frame, y up = away from the player
  static bool mousePresent();

  // Axes: "Mouse X", "Mouse Y" (pointer movement, pixels scaled by 0.1 per frame like a mouse
  // axis), "Mouse ScrollWheel", "Horizontal" and "Vertical" (arrows/WASD and the left stick,
  // -1..1).
  static float getAxis(std::string_view name);

  // ---- touches ----
  static int touchCount();
  static const Touch& touch(int index);  // index 0..touchCount()-1; a zero touch otherwise
  static const std::vector<Touch>& touches();
  static bool anyTouchActive();
  static bool touchSupported();
  static void setTouchSupported(bool s);  // tests and automation simulate a touch device

  // Everything that points at widgets this frame: the fingers, and the mouse unless its
  // events are synthesised from a finger.
  static const std::vector<Pointer>& pointers();

  // ---- gamepad (the first connected game controller) ----
  static bool gamepadConnected();
  static float gamepadAxis(GamepadAxis a);  // sticks -1..1 (y up), triggers 0..1
  static bool gamepadButton(GamepadButton b);
  static bool gamepadButtonDown(GamepadButton b);
  static bool gamepadButtonUp(GamepadButton b);
  static std::string gamepadName();
  static float stickDeadZone;
  // Gamepad controls by name, for bindings the player chooses: a button ("A", "Left Shoulder",
  // "Dpad Up"), a trigger ("Right Trigger") or a stick direction ("Left Stick Left"),
  // case-insensitive. 0..1; 0 for a name that is no control.
  static float gamepadControl(std::string_view name);
  // Pressed far enough to count as held: buttons when down, triggers past 0.3, sticks past 0.35.
  static bool gamepadControlHeld(std::string_view name);
  static bool isGamepadControl(std::string_view name);
  // Every control's name as shown and stored, in a fixed order.
  static const std::vector<std::string>& gamepadControlNames();
  // Queues a control as a pad would report it (automation): a button is down for a value over
  // 0.5, a trigger or stick direction takes the value. False for a name that is no control.
  static bool injectGamepadControl(std::string_view name, float value);

  // ---- typed text (for a text field with focus; the phone shows its keyboard meanwhile) ----
  static void startTextInput();
  static void stopTextInput();
  static bool textInputActive();
  // What was typed this frame, UTF-8.
  static const std::string& textThisFrame();
  static void injectText(std::string_view utf8);

  // ---- focus and background ----
  static bool hasFocus();
  static bool inBackground();
  // True on the frame the window lost focus or the app went to the background.
  static bool focusLostThisFrame();
  // Called with false when focus is lost or the app goes to the background, with true when it
  // comes back. The returned id removes it.
  static int addFocusListener(std::function<void(bool focused)> fn);
  static void removeFocusListener(int id);
  // The system is short of memory (a phone's low-memory warning): listeners drop what they can
  // rebuild. Called at once, from the event or from automation.
  static int addLowMemoryListener(std::function<void()> fn);
  static void removeLowMemoryListener(int id);
  static void notifyLowMemory();

  // ---- injected events (automation, tests). Applied at the next frame's start, in order. ----
  static void injectKey(std::string_view name, bool down);
  static void injectMouseMove(vec2 position, bool fromTouch = false);
  // fromTouch: SDL's mouse copy of a finger (kept for mouse readers, hidden from pointers()).
  static void injectMouseButton(MouseButton b, bool down, vec2 position, bool fromTouch = false);
  static void injectScroll(vec2 steps);
  static void injectTouch(int64_t id, TouchPhase phase, vec2 position);
  static void injectGamepadAxis(GamepadAxis a, float value);
  static void injectGamepadButton(GamepadButton b, bool down);
  static void injectFocus(bool focused);
  static void injectBackground(bool background);

  // Applies the queued events and starts a new input frame (the InputSystem calls it).
  static void newFrame();
  // Forgets every held key, button, touch and listener (between tests and scene runs).
  static void reset();
  // Normalised key name as stored ("left shift"), for bindings that compare names.
  static std::string normaliseKeyName(std::string_view name);
  static int64_t frame();
};

}  // namespace iw
