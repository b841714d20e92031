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
const char* const kKeys[ControlsSettings::kActions] = {keys::KeyAccelerate, keys::KeyReverse, keys::KeyLeft,
                                                        keys::KeyRight, keys::KeyBoost};
const char* const kNames[ControlsSettings::kActions] = {"ACCELERATE", "REVERSE", "STEER LEFT", "STEER RIGHT", "BOOST"};

std::string defaultKey(int a) {
  const DriveSettings::Keys d;
  const std::string all[ControlsSettings::kActions] = {d.accelerate, d.reverse, d.left, d.right, d.boost};
  return all[a];
}

// Keys that already mean something everywhere, or that the second binding of each action uses.
bool reserved(const std::string& key) {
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

void ControlsSettings::start() {
  if (ui::Toggle* t = AutoAccelerateToggle.get()) t->setIsOn(DriveSettings::autoAccelerate(world()));
  refresh();
}

void ControlsSettings::Listen(int32_t action) {
  if (action < 0 || action >= kActions) return;
  listening_ = action;
  refresh();
}

bool ControlsSettings::Bind(int32_t action, std::string key) {
  if (action < 0 || action >= kActions || key.empty() || key.size() > 24 || reserved(key)) return false;
  key = displayName(key);
  Store& s = progress(*this);
  const std::string old = keyOf(action);
  Store::Batch batch(s);  // a swap is one change
  for (int a = 0; a < kActions; ++a)
    if (a != action && sameKey(keyOf(a), key)) s.setString(kKeys[a], old);
  s.setString(kKeys[action], key);
  return true;
}

void ControlsSettings::ResetKeys() {
  Store& s = progress(*this);
  Store::Batch batch(s);
  for (int a = 0; a < kActions; ++a) s.setString(kKeys[a], defaultKey(a));
  listening_ = -1;
  refresh();
}

void ControlsSettings::OnAutoAccelerateChange(bool on) { progress(*this).setInt(keys::AutoAccelerate, on ? 1 : 0); }

void ControlsSettings::update() {
  if (listening_ < 0) return;
  const std::string k = Input::keyDownThisFrame();
  if (k.empty()) return;
  if (sameKey(k, "Escape") || sameKey(k, "AC Back")) {
    listening_ = -1;
    refresh();
    return;
  }
  if (Bind(listening_, k)) listening_ = -1;
  refresh();
}

void ControlsSettings::refresh() {
  Ref<ui::Text>* texts[kActions] = {&AccelerateKey, &ReverseKey, &LeftKey, &RightKey, &BoostKey};
  for (int a = 0; a < kActions; ++a)
    if (ui::Text* t = texts[a]->get()) t->text = a == listening_ ? "PRESS A KEY" : keyOf(a);
  if (ui::Text* p = PromptText.get())
    p->text = listening_ >= 0 ? std::string("Press the new key for ") + kNames[listening_] + "  (Esc keeps the old one)"
                              : "Press a row to choose its key. The arrow keys and Left Shift always work too.";
}

void ControlsSettings::describe() {
  TypeBuilder<ControlsSettings>::component("ControlsSettings")
      .field("AccelerateKey", &ControlsSettings::AccelerateKey)
      .field("ReverseKey", &ControlsSettings::ReverseKey)
      .field("LeftKey", &ControlsSettings::LeftKey)
      .field("RightKey", &ControlsSettings::RightKey)
      .field("BoostKey", &ControlsSettings::BoostKey)
      .field("PromptText", &ControlsSettings::PromptText)
      .field("AutoAccelerateToggle", &ControlsSettings::AutoAccelerateToggle)
      .computed("listening", [](ControlsSettings& c) { return c.listening(); })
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
