/*
 * Lets the player rebind the drive actions, each with one key and one gamepad control kept by name
 * in the store. Listen or ListenPad marks the action that waits, update polls for the press and
 * hands it to Bind or BindPad, and refresh redraws the boxes from the store. listening_ steers all
 * of this: -1 when idle, otherwise the number of the waiting action. Bind and BindPad only write
 * to the store, so the listening paths refresh after them.
 */
#include "game/frontend/ControlsSettings.h"

#include <cctype>

#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/DriveControls.h"

namespace iw {

namespace {
// The position in these tables is the action number given to Listen, so their order must match
// defaultKey, defaultPad and the box lists in refresh.
const char* const kKeys[ControlsSettings::kActions] = {keys::KeyAccelerate, keys::KeyReverse, keys::KeyLeft,
                                                        keys::KeyRight, keys::KeyBoost};
const char* const kPadKeys[ControlsSettings::kActions] = {keys::PadAccelerate, keys::PadReverse, keys::PadLeft,
                                                           keys::PadRight, keys::PadBoost};
const char* const kNames[ControlsSettings::kActions] = {"ACCELERATE", "REVERSE", "STEER LEFT", "STEER RIGHT", "BOOST"};

// The defaults come from a freshly made DriveSettings::Keys, so they are not repeated here. The
// index is not checked; callers pass 0..kActions - 1.
std::string defaultKey(int a) {
  const DriveSettings::Keys d;
  const std::string all[ControlsSettings::kActions] = {d.accelerate, d.reverse, d.left, d.right, d.boost};
  return all[a];
}

std::string defaultPad(int a) {
  const DriveSettings::Keys d;
  const std::string all[ControlsSettings::kActions] = {d.padAccelerate, d.padReverse, d.padLeft, d.padRight, d.padBoost};
  return all[a];
}

// The control's name as listed ("right trigger" -> "Right Trigger"), or empty for no control.
std::string padControlName(const std::string& name) {
  // Sizes are compared first because std::equal gets no end for the second name and would read
  // past a shorter one.
  for (const std::string& n : Input::gamepadControlNames())
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return n;
  return {};
}

// The d-pad is every action's fixed second control; Back cancels a choice; Start and Guide
// belong to the system.
bool padReserved(const std::string& control) {
  // The test is case-sensitive, so it needs the listed spelling; BindPad gets that from
  // padControlName first. rfind at position 0 means "starts with", which covers every d-pad
  // direction.
  return control.rfind("Dpad", 0) == 0 || control == "Back" || control == "Start" || control == "Guide";
}

// Keys that already mean something everywhere, or that the second binding of each action uses.
bool reserved(const std::string& key) {
  // The list below must be written in the form normaliseKeyName returns, or an entry would never
  // match.
  const std::string k = Input::normaliseKeyName(key);
  for (const char* r : {"escape", "ac back", "up", "down", "left", "right", "left shift", "return"})
    if (k == r) return true;
  return false;
}

bool sameKey(const std::string& a, const std::string& b) { return Input::normaliseKeyName(a) == Input::normaliseKeyName(b); }

// "left shift" -> "Left Shift", "i" -> "I": how the key is shown and kept.
std::string displayName(const std::string& key) {
  std::string out = key;
  bool start = true;
  for (char& c : out) {
    // start is true at the first letter and after each space, so only the first letter of a word
    // is raised.
    if (start) c = char(std::toupper(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return out;
}
}  // namespace

std::string ControlsSettings::keyOf(int32_t a) const {
  if (a < 0 || a >= kActions) return {};
  return progress(*this).getString(kKeys[a], defaultKey(a));
}

std::string ControlsSettings::padOf(int32_t a) const {
  if (a < 0 || a >= kActions) return {};
  // A stored name that matches no listed control falls back to the default instead of leaving the
  // action without one.
  const std::string stored = padControlName(progress(*this).getString(kPadKeys[a], defaultPad(a)));
  return stored.empty() ? defaultPad(a) : stored;
}

void ControlsSettings::start() {
  if (ui::Toggle* t = AutoAccelerateToggle.get()) t->setIsOn(DriveSettings::autoAccelerate(world()));
  refresh();
}

void ControlsSettings::Listen(int32_t action) {
  if (action < 0 || action >= kActions) return;
  listening_ = action;
  listeningPad_ = false;
  listenFrame_ = Input::frame();
  refresh();
}

void ControlsSettings::ListenPad(int32_t action) {
  if (action < 0 || action >= kActions) return;
  listening_ = action;
  listeningPad_ = true;
  // What is held now counts as old, so the button that pressed the box must be let go and pressed
  // again to be chosen.
  padHeldBefore_ = padHeld();
  refresh();
}

void ControlsSettings::stopListening() {
  listening_ = -1;
  listeningPad_ = false;
  // Needed on every way out: it puts the bindings back in the boxes and lifts the focus group's
  // suspension.
  refresh();
}

uint32_t ControlsSettings::padHeld() const {
  uint32_t bits = 0;
  if (!Input::gamepadConnected()) return bits;
  const auto& names = Input::gamepadControlNames();
  // The mask has 32 bits, and shifting a 32-bit value by 32 or more is undefined, so later
  // controls are left out.
  for (size_t i = 0; i < names.size() && i < 32; ++i)
    if (Input::gamepadControlHeld(names[i])) bits |= 1u << i;
  return bits;
}

bool ControlsSettings::BindPad(int32_t action, std::string control) {
  // From here on the name has the listed spelling, which the plain comparison with padOf below
  // relies on.
  control = padControlName(control);
  if (action < 0 || action >= kActions || control.empty() || padReserved(control)) return false;
  Store& s = progress(*this);
  // Read before anything is written, because the other action is given this value.
  const std::string old = padOf(action);
  Store::Batch batch(s);  // a swap is one change
  // If ACCELERATE has "X" and BOOST has "A", binding "X" to BOOST gives "A" to ACCELERATE. padOf
  // also returns defaults, so a clash with an action that was never rebound is found too.
  for (int a = 0; a < kActions; ++a)
    if (a != action && padOf(a) == control) s.setString(kPadKeys[a], old);
  s.setString(kPadKeys[action], control);
  return true;
}

bool ControlsSettings::Bind(int32_t action, std::string key) {
  // Refused names change nothing, and update goes on listening after a refusal.
  if (action < 0 || action >= kActions || key.empty() || key.size() > 24 || reserved(key)) return false;
  key = displayName(key);
  Store& s = progress(*this);
  const std::string old = keyOf(action);
  Store::Batch batch(s);  // a swap is one change
  // The same swap as in BindPad, but keys are compared in normalised form, so a different spelling
  // of one key still counts as a clash.
  for (int a = 0; a < kActions; ++a)
    if (a != action && sameKey(keyOf(a), key)) s.setString(kKeys[a], old);
  s.setString(kKeys[action], key);
  return true;
}

void ControlsSettings::ResetKeys() {
  Store& s = progress(*this);
  Store::Batch batch(s);
  for (int a = 0; a < kActions; ++a) {
    s.setString(kKeys[a], defaultKey(a));
    s.setString(kPadKeys[a], defaultPad(a));
  }
  // Ends a choice in progress as well, and its refresh shows the defaults.
  stopListening();
}

void ControlsSettings::OnAutoAccelerateChange(bool on) { progress(*this).setInt(keys::AutoAccelerate, on ? 1 : 0); }

void ControlsSettings::update() {
  if (listening_ < 0) return;
  // The Return that pressed the box from the keyboard is not the new key.
  if (!listeningPad_ && Input::frame() == listenFrame_) return;
  const uint32_t held = padHeld();
  // Keeps only controls that went down since the last poll: held 101 with 001 before leaves 100.
  const uint32_t pressed = held & ~padHeldBefore_;
  padHeldBefore_ = held;
  const std::string k = Input::keyDownThisFrame();
  const auto& names = Input::gamepadControlNames();
  auto padPressed = [&](const std::string& name) {
    // Bit i belongs to names[i], the same order and limit as in padHeld.
    for (size_t i = 0; i < names.size() && i < 32; ++i)
      if (names[i] == name) return (pressed >> i & 1u) != 0;
    return false;
  };
  // Checked before any binding and in both modes, so Escape also cancels a gamepad choice and Back
  // a key choice.
  if (sameKey(k, "Escape") || sameKey(k, "AC Back") || padPressed("Back")) return stopListening();
  if (listeningPad_) {
    // refresh records the connection state it has shown, so this redraws once per change, not
    // every frame.
    if (Input::gamepadConnected() != padShownConnected_) refresh();  // plugged in or out meanwhile
    // BindPad refuses reserved controls, so a d-pad press is passed over and listening goes on.
    // With several pressed at once, the first bindable one in list order wins.
    for (size_t i = 0; i < names.size() && i < 32; ++i)
      if ((pressed >> i & 1u) && BindPad(listening_, names[i])) return stopListening();
    return;
  }
  if (k.empty()) return;
  // A refused key leaves listening_ set, so the player can try another. listeningPad_ is already
  // false here and needs no reset.
  if (Bind(listening_, k)) listening_ = -1;
  refresh();
}

void ControlsSettings::refresh() {
  padShownConnected_ = Input::gamepadConnected();
  // While a key or control is being chosen, the arrows and the pad are the player's answer.
  if (auto* g = getComponent<ui::FocusGroup>()) g->suspended = listening_ >= 0;
  // Pointers to the references, in action order, let one loop fill both boxes of each row.
  Ref<ui::Text>* texts[kActions] = {&AccelerateKey, &ReverseKey, &LeftKey, &RightKey, &BoostKey};
  Ref<ui::Text>* pads[kActions] = {&AcceleratePad, &ReversePad, &LeftPad, &RightPad, &BoostPad};
  for (int a = 0; a < kActions; ++a) {
    const bool here = a == listening_;
    // Only the waiting box of the waiting row asks for input; its neighbour still shows the
    // current binding.
    if (ui::Text* t = texts[a]->get()) t->text = here && !listeningPad_ ? "PRESS A KEY" : keyOf(a);
    if (ui::Text* t = pads[a]->get()) t->text = here && listeningPad_ ? "PRESS A BUTTON" : padOf(a);
  }
  if (ui::Text* p = PromptText.get()) {
    if (listening_ < 0)
      p->text = "Press a box to choose its key or gamepad control. The arrow keys, Left Shift and the d-pad always work too.";
    else if (listeningPad_ && !Input::gamepadConnected())
      p->text = std::string("Connect a gamepad, then press its control for ") + kNames[listening_] + "  (Esc keeps the old one)";
    else if (listeningPad_)
      p->text = std::string("Press the gamepad button, trigger or stick for ") + kNames[listening_] + "  (Back or Esc keeps the old one)";
    else
      p->text = std::string("Press the new key for ") + kNames[listening_] + "  (Esc keeps the old one)";
  }
}

void ControlsSettings::describe() {
  TypeBuilder<ControlsSettings>::component("ControlsSettings")
      .field("AccelerateKey", &ControlsSettings::AccelerateKey)
      .field("ReverseKey", &ControlsSettings::ReverseKey)
      .field("LeftKey", &ControlsSettings::LeftKey)
      .field("RightKey", &ControlsSettings::RightKey)
      .field("BoostKey", &ControlsSettings::BoostKey)
      .field("AcceleratePad", &ControlsSettings::AcceleratePad)
      .field("ReversePad", &ControlsSettings::ReversePad)
      .field("LeftPad", &ControlsSettings::LeftPad)
      .field("RightPad", &ControlsSettings::RightPad)
      .field("BoostPad", &ControlsSettings::BoostPad)
      .field("PromptText", &ControlsSettings::PromptText)
      .field("AutoAccelerateToggle", &ControlsSettings::AutoAccelerateToggle)
      .computed("listening", [](ControlsSettings& c) { return c.listening(); })
      .computed("listeningPad", [](ControlsSettings& c) { return c.listeningPad(); })
      .op("ListenPad", &ControlsSettings::ListenPad)
      .op("ListenPadAccelerate", &ControlsSettings::ListenPadAccelerate)
      .op("ListenPadReverse", &ControlsSettings::ListenPadReverse)
      .op("ListenPadLeft", &ControlsSettings::ListenPadLeft)
      .op("ListenPadRight", &ControlsSettings::ListenPadRight)
      .op("ListenPadBoost", &ControlsSettings::ListenPadBoost)
      .op("BindPad", &ControlsSettings::BindPad)
      .op("Listen", &ControlsSettings::Listen)
      .op("ListenAccelerate", &ControlsSettings::ListenAccelerate)
      .op("ListenReverse", &ControlsSettings::ListenReverse)
      .op("ListenLeft", &ControlsSettings::ListenLeft)
      .op("ListenRight", &ControlsSettings::ListenRight)
      .op("ListenBoost", &ControlsSettings::ListenBoost)
      .op("Bind", &ControlsSettings::Bind)
      .op("ResetKeys", &ControlsSettings::ResetKeys)
      .op("OnAutoAccelerateChange", &ControlsSettings::OnAutoAccelerateChange);
}

}  // namespace iw
