/*
 * Turns queued input events into a per-frame snapshot of keys, mouse, touches, gamepad, typed text
 * and focus. The inject functions only append to a queue in the shared State; newFrame() advances
 * the frame number, applies the queue in arrival order and publishes the touch and pointer lists.
 * The getters read that snapshot, so newFrame() has to run once per frame before game code polls.
 * Presses and releases are stored as frame numbers and compared with the current one, so they
 * expire by themselves when the frame advances.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <SDL.h>

#include "platform/render/Screen.h"

namespace iw {

namespace {

// One key or button. The frame numbers start at -1, which no frame ever equals, so an untouched
// button reports neither edge. A press and release within one frame leave held false but both
// numbers at that frame: a quick tap is still seen as down and up, though not as held.
struct ButtonState {
  bool held = false;
  int64_t downFrame = -1;
  int64_t upFrame = -1;
  void set(bool down, int64_t frame) {
    // A repeated down event changes nothing, so a key's auto-repeat cannot look like a new press.
    if (down == held) return;
    held = down;
    (down ? downFrame : upFrame) = frame;
  }
};

// One queued event of any kind; which fields matter depends on kind. key carries a key name or
// typed text, index a mouse button, pad button or pad axis, and down also carries the new state
// for Focus and Background.
struct Event {
  enum Kind { Key, MouseMove, MouseButtonEv, Scroll, TouchEv, PadAxis, PadButton, Focus, Background, TextEv } kind;
  std::string key;
  bool down = false;
  bool fromTouch = false;
  int index = 0;
  int64_t id = 0;
  TouchPhase phase = TouchPhase::Began;
  vec2 v{0};
  float value = 0;
};

// A finger's record across frames. The two flags are kept apart from the touch's phase because the
// phase holds one value: a finger that lands and lifts within a frame ends as Ended, yet
// pressedThisFrame still tells that it landed.
struct TouchSlot {
  Touch t;
  // Position at the start of the frame, or where the finger landed; the frame's delta is measured
  // from here.
  vec2 last{0};
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
};

struct State {
  int64_t frame = 0;
  // Keyed by normalised name; an entry appears with a key's first event and stays until reset().
  std::map<std::string, ButtonState, std::less<>> keys;
  ButtonState mouse[3];
  vec2 mousePos{0};
  vec2 mouseLastPos{0};
  vec2 mouseDelta{0};
  vec2 scroll{0};
  // True while the latest mouse events were only mirrored touches; publishPointers() then leaves
  // the mouse out.
  bool mouseFromTouch = false;
  bool mousePresent = false;
  std::vector<TouchSlot> touchSlots;
  std::vector<Touch> touches;
  std::vector<Pointer> pointers;
  bool touchSupported = false;
  float padAxes[int(GamepadAxis::Count)] = {};
  ButtonState padButtons[int(GamepadButton::Count)];
  int padCount = 0;  // injected axes or buttons count as a pad too
  std::string padName;
  bool focused = true;
  bool background = false;
  // Set only when focus is really lost, so the starting -1 matches no frame.
  int64_t focusLostFrame = -1;
  std::vector<std::pair<int, std::function<void(bool)>>> focusListeners;
  int nextListener = 1;
  std::vector<Event> queue;
  // The batch newFrame() is working through, separate from queue so that events injected meanwhile
  // do not alter the vector being walked.
  std::vector<Event> processing;
  bool textInput = false;
  std::string typed;
};

// A function-local static is built on first use, so input calls made during other files' static
// initialisation find a constructed State.
State& st() {
  static State s;
  return s;
}

const std::pair<const char*, const char*> kAliases[] = {
    {"enter", "return"},        {"esc", "escape"},          {"shift", "left shift"},
    {"ctrl", "left ctrl"},      {"control", "left ctrl"},   {"alt", "left alt"},
    {"leftshift", "left shift"}, {"rightshift", "right shift"}, {"uparrow", "up"},
    {"downarrow", "down"},      {"leftarrow", "left"},      {"rightarrow", "right"},
    {"spacebar", "space"},
    // The phone's back button is Escape: pause in a level, back in the menus.
    {"ac back", "escape"},
};

// Returns null for a key that has had no event yet, which callers read as not held and with no
// edge.
const ButtonState* findKey(std::string_view name) {
  auto& k = st().keys;
  if (k.empty()) return nullptr;  // no key seen yet (headless runs): skip the name's folding
  const std::string n = Input::normaliseKeyName(name);
  auto it = k.find(n);
  return it == k.end() ? nullptr : &it->second;
}

// Walking a copy also means that a listener removed by an earlier one is still called in this
// round, and one added now waits for the next change.
void notifyFocus(bool focused) {
  // Copy: a listener may remove itself.
  auto ls = st().focusListeners;
  for (auto& [id, fn] : ls)
    if (fn) fn(focused);
}

}  // namespace

float Input::stickDeadZone = 0.15f;

// Lowercases the name, then replaces it once if it is an alias: "Esc" becomes "esc" and then
// "escape". Both injectKey() and the getters go through here, so either spelling reaches the same
// map entry.
std::string Input::normaliseKeyName(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char c : name) s.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  for (auto& [a, b] : kAliases)
    if (s == a) return b;
  return s;
}

int64_t Input::frame() { return st().frame; }

bool Input::getKey(std::string_view name) {
  const ButtonState* k = findKey(name);
  return k && k->held;
}
bool Input::getKeyDown(std::string_view name) {
  const ButtonState* k = findKey(name);
  return k && k->downFrame == st().frame;
}
bool Input::getKeyUp(std::string_view name) {
  const ButtonState* k = findKey(name);
  return k && k->upFrame == st().frame;
}
// Mouse buttons count as keys here; touches and gamepad buttons do not.
bool Input::anyKey() {
  for (auto& [n, k] : st().keys)
    if (k.held) return true;
  for (auto& b : st().mouse)
    if (b.held) return true;
  return false;
}
bool Input::anyKeyDown() {
  for (auto& [n, k] : st().keys)
    if (k.downFrame == st().frame) return true;
  for (auto& b : st().mouse)
    if (b.downFrame == st().frame) return true;
  return false;
}

// With several keys pressed in one frame the first in the map's name order is returned, so "a"
// wins over "space". Empty when there was none; mouse buttons are not looked at.
std::string Input::keyDownThisFrame() {
  for (auto& [n, k] : st().keys)
    if (k.downFrame == st().frame) return n;
  return {};
}

vec2 Input::mousePosition() { return st().mousePos; }
// Flips y to count from the top: on a 720-high screen a mouse y of 700 becomes 20.
vec2 Input::mouseGuiPosition() { return {st().mousePos.x, float(Screen::height()) - st().mousePos.y}; }
// Keeps the index inside the three-entry mouse array; a higher button number acts as button 2.
static int mb(MouseButton b) { return std::clamp(int(b), 0, 2); }
bool Input::getMouseButton(MouseButton b) { return st().mouse[mb(b)].held; }
bool Input::getMouseButtonDown(MouseButton b) { return st().mouse[mb(b)].downFrame == st().frame; }
bool Input::getMouseButtonUp(MouseButton b) { return st().mouse[mb(b)].upFrame == st().frame; }
vec2 Input::mouseDelta() { return st().mouseDelta; }
vec2 Input::mouseScrollDelta() { return st().scroll; }
bool Input::mousePresent() { return st().mousePresent; }

// Axis names are matched without regard to case, and an unknown one gives 0. Mouse axes are this
// frame's movement times 0.1, so 20 units give 2.0, and they are not clamped.
float Input::getAxis(std::string_view name) {
  const std::string n = normaliseKeyName(name);
  // Opposite directions cancel to 0, and two keys for the same direction count once. The callers
  // add the stick and clamp, so "d" with the stick at 0.5 gives 1, not 1.5.
  auto keyAxis = [](const char* neg1, const char* neg2, const char* pos1, const char* pos2) {
    return float((getKey(pos1) || getKey(pos2)) - (getKey(neg1) || getKey(neg2)));
  };
  if (n == "mouse x") return st().mouseDelta.x * 0.1f;
  if (n == "mouse y") return st().mouseDelta.y * 0.1f;
  if (n == "mouse scrollwheel") return st().scroll.y * 0.1f;
  if (n == "horizontal")
    return std::clamp(keyAxis("a", "left", "d", "right") + gamepadAxis(GamepadAxis::LeftX), -1.0f, 1.0f);
  if (n == "vertical")
    return std::clamp(keyAxis("s", "down", "w", "up") + gamepadAxis(GamepadAxis::LeftY), -1.0f, 1.0f);
  return 0;
}

int Input::touchCount() { return int(st().touches.size()); }
// An index out of range gives a shared default touch instead of failing. A reference to a real
// touch holds only until the next newFrame(), which rebuilds the list.
const Touch& Input::touch(int index) {
  static const Touch none{};
  if (index < 0 || index >= touchCount()) return none;
  return st().touches[size_t(index)];
}
const std::vector<Touch>& Input::touches() { return st().touches; }
// Lifted and cancelled touches stay listed for one frame, so a non-empty list alone does not mean
// a finger is down.
bool Input::anyTouchActive() {
  for (auto& t : st().touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
  return false;
}
bool Input::touchSupported() { return st().touchSupported; }
void Input::setTouchSupported(bool s) { st().touchSupported = s; }
const std::vector<Pointer>& Input::pointers() { return st().pointers; }

bool Input::gamepadConnected() { return st().padCount > 0; }
float Input::gamepadAxis(GamepadAxis a) {
  const int i = int(a);
  if (i < 0 || i >= int(GamepadAxis::Count)) return 0;
  const float v = st().padAxes[i];
  // Sticks get a dead zone, rescaled so the output still starts at 0 and reaches 1.
  if (a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger) return v;
  // With the dead zone at 0.15, a raw 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and the sign is put
  // back afterwards. stickDeadZone must stay below 1, or the divisor is no longer positive.
  const float m = std::abs(v);
  if (m < stickDeadZone) return 0;
  return (v < 0 ? -1.0f : 1.0f) * std::min(1.0f, (m - stickDeadZone) / (1.0f - stickDeadZone));
}
static int pb(GamepadButton b) { return std::clamp(int(b), 0, int(GamepadButton::Count) - 1); }
bool Input::gamepadButton(GamepadButton b) { return st().padButtons[pb(b)].held; }
bool Input::gamepadButtonDown(GamepadButton b) { return st().padButtons[pb(b)].downFrame == st().frame; }
bool Input::gamepadButtonUp(GamepadButton b) { return st().padButtons[pb(b)].upFrame == st().frame; }
std::string Input::gamepadName() { return st().padName; }

// Both conditions are needed: a window that is focused but in the background still counts as
// without focus.
bool Input::hasFocus() { return st().focused && !st().background; }
bool Input::inBackground() { return st().background; }
bool Input::focusLostThisFrame() { return st().focusLostFrame == st().frame; }
// Listeners run inside newFrame(), when the focus event is applied. The returned id is what
// removeFocusListener() takes; reset() drops the listeners and starts the ids again.
int Input::addFocusListener(std::function<void(bool)> fn) {
  const int id = st().nextListener++;
  st().focusListeners.emplace_back(id, std::move(fn));
  return id;
}
void Input::removeFocusListener(int id) {
  std::erase_if(st().focusListeners, [id](auto& p) { return p.first == id; });
}

// Takes effect at the next newFrame(), like the other queued events; until then getKey() keeps its
// old answer.
void Input::injectKey(std::string_view name, bool down) {
  Event e{Event::Key};
  e.key = normaliseKeyName(name);
  e.down = down;
  st().queue.push_back(std::move(e));
}
void Input::injectMouseMove(vec2 position, bool fromTouch) {
  Event e{Event::MouseMove};
  e.v = position;
  e.fromTouch = fromTouch;
  st().queue.push_back(e);
}
void Input::injectMouseButton(MouseButton b, bool down, vec2 position, bool fromTouch) {
  Event e{Event::MouseButtonEv};
  // Clamped before queueing because applyEvent() indexes the button array with it unchecked.
  e.index = mb(b);
  e.down = down;
  e.v = position;
  e.fromTouch = fromTouch;
  st().queue.push_back(e);
}
void Input::injectScroll(vec2 steps) {
  Event e{Event::Scroll};
  e.v = steps;
  st().queue.push_back(e);
}
void Input::injectTouch(int64_t id, TouchPhase phase, vec2 position) {
  Event e{Event::TouchEv};
  e.id = id;
  e.phase = phase;
  e.v = position;
  st().queue.push_back(e);
}
// The axis index is clamped here; the value is clamped to -1..1 when the event is applied.
void Input::injectGamepadAxis(GamepadAxis a, float value) {
  Event e{Event::PadAxis};
  e.index = std::clamp(int(a), 0, int(GamepadAxis::Count) - 1);
  e.value = value;
  st().queue.push_back(e);
}
void Input::injectGamepadButton(GamepadButton b, bool down) {
  Event e{Event::PadButton};
  e.index = pb(b);
  e.down = down;
  st().queue.push_back(e);
}
namespace {
// A named pad control: a button, or one direction of an axis (sign -1 for stick left and down).
struct PadControl {
  const char* name;
  int button;  // GamepadButton, or -1 for an axis
  int axis;
  float sign;
};
// Axis rows have button -1, which is how the functions below tell the two kinds apart; button rows
// leave axis and sign unused. A stick axis fills two rows, one for each sign.
constexpr PadControl kPadControls[] = {
    {"A", int(GamepadButton::A), 0, 0},
    {"B", int(GamepadButton::B), 0, 0},
    {"X", int(GamepadButton::X), 0, 0},
    {"Y", int(GamepadButton::Y), 0, 0},
    {"Left Shoulder", int(GamepadButton::LeftShoulder), 0, 0},
    {"Right Shoulder", int(GamepadButton::RightShoulder), 0, 0},
    {"Left Trigger", -1, int(GamepadAxis::LeftTrigger), 1},
    {"Right Trigger", -1, int(GamepadAxis::RightTrigger), 1},
    {"Left Stick Left", -1, int(GamepadAxis::LeftX), -1},
    {"Left Stick Right", -1, int(GamepadAxis::LeftX), 1},
    {"Left Stick Up", -1, int(GamepadAxis::LeftY), 1},
    {"Left Stick Down", -1, int(GamepadAxis::LeftY), -1},
    {"Right Stick Left", -1, int(GamepadAxis::RightX), -1},
    {"Right Stick Right", -1, int(GamepadAxis::RightX), 1},
    {"Right Stick Up", -1, int(GamepadAxis::RightY), 1},
    {"Right Stick Down", -1, int(GamepadAxis::RightY), -1},
    {"Left Stick Press", int(GamepadButton::LeftStick), 0, 0},
    {"Right Stick Press", int(GamepadButton::RightStick), 0, 0},
    {"Dpad Up", int(GamepadButton::DpadUp), 0, 0},
    {"Dpad Down", int(GamepadButton::DpadDown), 0, 0},
    {"Dpad Left", int(GamepadButton::DpadLeft), 0, 0},
    {"Dpad Right", int(GamepadButton::DpadRight), 0, 0},
    {"Back", int(GamepadButton::Back), 0, 0},
    {"Start", int(GamepadButton::Start), 0, 0},
    {"Guide", int(GamepadButton::Guide), 0, 0},
};

// Compares without regard to case and returns null for an unknown name. The size test must come
// first, since std::equal takes name's length on trust and would read past a shorter one.
const PadControl* findPadControl(std::string_view name) {
  for (const PadControl& c : kPadControls) {
    const std::string_view n = c.name;
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
      return &c;
  }
  return nullptr;
}
}  // namespace

float Input::gamepadControl(std::string_view name) {
  const PadControl* c = findPadControl(name);
  if (!c) return 0;
  if (c->button >= 0) return gamepadButton(GamepadButton(c->button)) ? 1.0f : 0.0f;
  // Gives the pull in the named direction only, from 0 to 1. With the stick's x at -0.5 after the
  // dead zone, "Left Stick Left" gives 0.5 and "Left Stick Right" gives 0.
  return std::max(0.0f, gamepadAxis(GamepadAxis(c->axis)) * c->sign);
}

bool Input::isGamepadControl(std::string_view name) { return findPadControl(name) != nullptr; }

bool Input::gamepadControlHeld(std::string_view name) {
  const PadControl* c = findPadControl(name);
  if (!c) return false;
  // Sticks are compared after the dead zone has been rescaled, so with the default 0.15 their
  // limit of 0.35 is a raw push of about 0.45. Triggers have no dead zone, so their 0.3 is the raw
  // value.
  const bool trigger = c->button < 0 && (c->axis == int(GamepadAxis::LeftTrigger) || c->axis == int(GamepadAxis::RightTrigger));
  return gamepadControl(name) > (c->button >= 0 ? 0.5f : trigger ? 0.3f : 0.35f);
}

const std::vector<std::string>& Input::gamepadControlNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const PadControl& c : kPadControls) n.emplace_back(c.name);
    return n;
  }();
  return names;
}

// Two directions of a stick share one axis, so the last event wins: setting "Left Stick Right" to
// 0 also centres a stick pushed left. For a button, only values above 0.5 press it. Returns false,
// with nothing queued, for an unknown name.
bool Input::injectGamepadControl(std::string_view name, float value) {
  const PadControl* c = findPadControl(name);
  if (!c) return false;
  if (c->button >= 0) injectGamepadButton(GamepadButton(c->button), value > 0.5f);
  else injectGamepadAxis(GamepadAxis(c->axis), value * c->sign);
  return true;
}

// The flag changes at once, not through the queue. SDL is told only when its video part is
// running, so the flag also works without a window.
void Input::startTextInput() {
  st().textInput = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}
void Input::stopTextInput() {
  st().textInput = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}
bool Input::textInputActive() { return st().textInput; }
const std::string& Input::textThisFrame() { return st().typed; }
// Text is added to textThisFrame() whether or not text input is active; several injections in a
// frame are joined in order.
void Input::injectText(std::string_view utf8) {
  Event e{Event::TextEv};
  e.key = std::string(utf8);
  st().queue.push_back(std::move(e));
}

void Input::injectFocus(bool focused) {
  Event e{Event::Focus};
  e.down = focused;
  st().queue.push_back(e);
}
namespace {
// Kept outside State, so reset() leaves these listeners in place, unlike the focus listeners.
std::vector<std::pair<int, std::function<void()>>>& lowMemoryListeners() {
  static std::vector<std::pair<int, std::function<void()>>> l;
  return l;
}
}  // namespace

int Input::addLowMemoryListener(std::function<void()> fn) {
  static int next = 1;
  lowMemoryListeners().emplace_back(next, std::move(fn));
  return next++;
}
void Input::removeLowMemoryListener(int id) {
  std::erase_if(lowMemoryListeners(), [id](const auto& p) { return p.first == id; });
}
// Calls the listeners at once on the caller's thread, without waiting for newFrame(). Each
// function is called without an empty check, so register only callable ones.
void Input::notifyLowMemory() {
  const auto listeners = lowMemoryListeners();  // a listener may remove itself
  for (const auto& [id, fn] : listeners) fn();
}

void Input::injectBackground(bool background) {
  Event e{Event::Background};
  e.down = background;
  st().queue.push_back(e);
}

// The gamepad count is kept by the input system (device events); injected pad input counts as
// a connected pad so automation can drive pad code paths.
namespace detail_input {
void setGamepad(int count, std::string name) {
  State& s = st();
  s.padCount = count;
  s.padName = std::move(name);
  if (count == 0) {
    // Unplugged: everything reads as released from the next frame on.
    for (auto& a : s.padAxes) a = 0;
    // Stamped with the coming frame because newFrame() advances the number before anyone polls
    // again; gamepadButtonUp() then reports the release for that whole frame.
    for (auto& b : s.padButtons) b.set(false, s.frame + 1);
  }
}
}  // namespace detail_input

namespace {

// Fingers lifted last frame are gone now; the rest start the frame stationary.
void startTouchFrame(State& s) {
  // Removal waits until here so that the game sees the final phase for one full frame.
  std::erase_if(s.touchSlots, [](const TouchSlot& t) {
    return t.t.phase == TouchPhase::Ended || t.t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touchSlots) {
    t.t.phase = TouchPhase::Stationary;
    t.last = t.t.position;
    t.pressedThisFrame = t.releasedThisFrame = false;
  }
}

// Only Began creates a slot; a move or lift for an unknown finger is ignored.
void applyTouch(State& s, const Event& e) {
  auto it = std::find_if(s.touchSlots.begin(), s.touchSlots.end(), [&](const TouchSlot& t) { return t.t.id == e.id; });
  if (e.phase == TouchPhase::Began) {
    if (it == s.touchSlots.end()) {
      TouchSlot t;
      t.t.id = e.id;
      t.last = e.v;
      s.touchSlots.push_back(t);
      // push_back may have moved the slots, so the iterator is taken again.
      it = s.touchSlots.end() - 1;
    }
    it->t.phase = TouchPhase::Began;
    it->t.position = e.v;
    it->pressedThisFrame = true;
    s.touchSupported = true;
  } else if (it != s.touchSlots.end()) {
    it->t.position = e.v;
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) {
      it->t.phase = e.phase;
      // pressedThisFrame is left as it is, so a tap within one frame reports both a press and a
      // release.
      it->releasedThisFrame = true;
    } else if (it->t.phase != TouchPhase::Began) {
      it->t.phase = TouchPhase::Moved;
    }
  }
}

// Nothing stays held while the game cannot see the release.
void releaseEverything(State& s, int64_t f) {
  // Uses the same set() as real events, so the game sees an up edge for what was held and nothing
  // for what was not.
  for (auto& [n, k] : s.keys) k.set(false, f);
  for (auto& b : s.mouse) b.set(false, f);
  for (auto& b : s.padButtons) b.set(false, f);
  for (auto& t : s.touchSlots)
    if (t.t.phase != TouchPhase::Ended && t.t.phase != TouchPhase::Canceled) {
      // Cancelled rather than Ended, so code can tell an interrupted touch from a lifted finger.
      // startTouchFrame() removes the slot next frame.
      t.t.phase = TouchPhase::Canceled;
      t.releasedThisFrame = true;
    }
}

void applyFocus(State& s, const Event& e, int64_t f) {
  // Compares the combined state, so losing the window focus and then going to the background
  // counts as one loss. Listeners hear of the return only when both conditions hold again.
  const bool before = Input::hasFocus();
  if (e.kind == Event::Focus) s.focused = e.down;
  else s.background = e.down;
  const bool after = Input::hasFocus();
  if (before == after) return;
  if (!after) {
    s.focusLostFrame = f;
    // Comes before the listeners run, so getKey() and the button getters already read as released
    // inside them.
    releaseEverything(s, f);
  }
  notifyFocus(after);
}

// Where this frame's mouse events came from: a real mouse, or touches the platform mirrored.
struct MouseSources {
  bool touch = false;
  bool real = false;
};

// Applies one event to the state, stamping edges with f, the new frame's number. Events run in
// arrival order, so a later position or axis value replaces an earlier one, while scroll and text
// add up.
void applyEvent(State& s, const Event& e, int64_t f, MouseSources& mouse) {
  switch (e.kind) {
    case Event::Key: {
      auto it = s.keys.find(e.key);
      if (it == s.keys.end()) it = s.keys.emplace(e.key, ButtonState{}).first;
      it->second.set(e.down, f);
      break;
    }
    case Event::MouseMove:
    case Event::MouseButtonEv:
      s.mousePos = e.v;
      (e.fromTouch ? mouse.touch : mouse.real) = true;
      // Mirrored touches do not count as a mouse, so a touch-only device gets no mouse pointer.
      if (!e.fromTouch) s.mousePresent = true;
      if (e.kind == Event::MouseButtonEv) s.mouse[e.index].set(e.down, f);
      break;
    case Event::Scroll:
      s.scroll += e.v;
      break;
    case Event::TouchEv:
      applyTouch(s, e);
      break;
    case Event::TextEv:
      s.typed += e.key;
      break;
    case Event::PadAxis:
      s.padAxes[e.index] = std::clamp(e.value, -1.0f, 1.0f);
      // Leaves a real count alone, so injected input does not hide how many pads are plugged in.
      if (s.padCount == 0) s.padCount = 1;
      break;
    case Event::PadButton:
      s.padButtons[e.index].set(e.down, f);
      if (s.padCount == 0) s.padCount = 1;
      break;
    case Event::Focus:
    case Event::Background:
      applyFocus(s, e, f);
      break;
  }
}

// The delta is the net movement over the frame however many events came: from x 100 to 110 and
// back to 105 gives 5.
void publishTouches(State& s) {
  s.touches.clear();
  for (auto& t : s.touchSlots) {
    t.t.delta = t.t.position - t.last;
    if (t.t.phase == TouchPhase::Stationary && t.t.delta != vec2(0)) t.t.phase = TouchPhase::Moved;
    s.touches.push_back(t.t);
  }
}

// The mouse (unless it only mirrors touches) and every finger, as one list of pointers.
void publishPointers(State& s, int64_t f) {
  // Runs after publishTouches(), which works out the deltas copied here. The mouse is listed even
  // with no button down, whereas a finger is listed only while it has a slot.
  s.pointers.clear();
  if (!s.mouseFromTouch && s.mousePresent) {
    Pointer p;
    p.id = Pointer::kMousePointer;
    p.position = s.mousePos;
    p.delta = s.mouseDelta;
    p.held = s.mouse[0].held;
    p.pressedThisFrame = s.mouse[0].downFrame == f;
    p.releasedThisFrame = s.mouse[0].upFrame == f;
    s.pointers.push_back(p);
  }
  for (auto& t : s.touchSlots) {
    Pointer p;
    p.id = t.t.id;
    p.position = t.t.position;
    p.delta = t.t.delta;
    p.held = !t.releasedThisFrame;
    p.pressedThisFrame = t.pressedThisFrame;
    p.releasedThisFrame = t.releasedThisFrame;
    s.pointers.push_back(p);
  }
}

}  // namespace

void Input::newFrame() {
  State& s = st();
  // Must come first: the edges recorded below carry this number, and the getters compare against
  // it.
  ++s.frame;
  const int64_t f = s.frame;
  s.mouseDelta = vec2(0);
  s.scroll = vec2(0);
  startTouchFrame(s);
  // Taken before the events so that the delta covers all the frame's moves.
  const vec2 mouseStart = s.mousePos;
  s.typed.clear();
  MouseSources mouse;

  // Listeners may inject more events; those wait for the next frame.
  s.processing.swap(s.queue);
  for (auto& e : s.processing) applyEvent(s, e, f, mouse);
  s.processing.clear();
  s.mouseDelta = s.mousePos - mouseStart;
  // A real mouse wins when both kinds arrive in one frame; with no mouse event the earlier answer
  // stands. This must be settled before publishPointers(), or a finger could appear twice.
  if (mouse.real) s.mouseFromTouch = false;
  else if (mouse.touch) s.mouseFromTouch = true;

  publishTouches(s);
  publishPointers(s, f);
}

// Returns to frame 0 and drops queued events, key states and focus listeners. Call it outside
// newFrame(), whose loop walks a vector replaced here.
void Input::reset() {
  State& s = st();
  // Done while the flag is still known; clearing the state alone would leave SDL's text input
  // running.
  if (s.textInput) stopTextInput();
  // Touch support describes the device, not the session, so it is carried over.
  const bool touch = s.touchSupported;
  s = State{};
  s.touchSupported = touch;
}

}  // namespace iw
