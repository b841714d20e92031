/*
 * Turns keys, gamepad and on-screen hold buttons into one throttle, steering and boost for a boat.
 * The settings come from sources plugged in through static setters; prepare() or start() copies
 * them into the component, so a changed setting waits for the next such read. Each update gathers
 * key and pad state per slot, passes changes on to the slot's hold input, reads the ramped values
 * back and hands the result to the boat, unless an active computer driver steers it.
 */
#include "platform/vehicle/DriveControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/VehicleConfig.h"

namespace iw {

namespace {
// A function-local static is built on first use, so a setter may run during another source file's
// static initialization. The other sources below follow the same pattern.
DriveSettings::Source& steerSource() {
  static DriveSettings::Source s;
  return s;
}
}  // namespace

void DriveSettings::setSteerSensitivitySource(Source s) { steerSource() = std::move(s); }

static DriveSettings::Source& shakeSource() {
  static DriveSettings::Source s;
  return s;
}

void DriveSettings::setCameraShakeSource(Source s) { shakeSource() = std::move(s); }

static DriveSettings::KeysSource& keysSource() {
  static DriveSettings::KeysSource s;
  return s;
}
void DriveSettings::setKeysSource(KeysSource s) { keysSource() = std::move(s); }
DriveSettings::Keys DriveSettings::keys(World& w) {
  const KeysSource& s = keysSource();
  return s ? s(w) : Keys{};
}

static DriveSettings::Source& autoSource() {
  static DriveSettings::Source s;
  return s;
}
void DriveSettings::setAutoAccelerateSource(Source s) { autoSource() = std::move(s); }
// The float acts as a switch: above 0.5 is on, while 0.5 itself, NaN or no source is off.
bool DriveSettings::autoAccelerate(World& w) {
  const Source& s = autoSource();
  return s && s(w) > 0.5f;
}

float DriveSettings::cameraShake(World& w) {
  const Source& s = shakeSource();
  const float v = s ? s(w) : 1.0f;
  // clamp would let NaN through, so finiteness is tested first; an infinite value gives 1, even a
  // negative one.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

float DriveSettings::steerSensitivity(World& w) {
  const Source& s = steerSource();
  const float v = s ? s(w) : 1.0f;
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

void DriveControls::prepare() {
  steerSensitivity_ = DriveSettings::steerSensitivity(world());
  keys_ = DriveSettings::keys(world());
  autoAccelerate_ = DriveSettings::autoAccelerate(world());
  settingsRead_ = true;
}

void DriveControls::start() {
  // Controls that waited hidden read the settings as their level loaded (reading key names
  // allocates); the others, and any later start, read them now.
  if (!settingsRead_) prepare();
  // Clearing the flag lets only one start use what prepare() read ahead.
  settingsRead_ = false;
}

// A set vehicle decides alone: if no boat is found from it, the result is null and the tag is not
// tried. Otherwise the cached boat is kept until it is gone or inactive, which saves a tag search
// per frame.
BoatController* DriveControls::findBoat() {
  if (Entity* v = vehicle.get()) {
    boat_ = v->getComponentInParent<BoatController>();
    return boat_.get();
  }
  if (BoatController* b = boat_.get(); b && b->entity().activeInHierarchy()) return b;
  const std::string& tag = vehicleConfig().playerTag;
  Entity* p = tag.empty() ? nullptr : world().findWithTag(tag);
  boat_ = p ? p->getComponentInParent<BoatController>() : nullptr;
  return boat_.get();
}

// The entity of a slot: the reference, or else the child of that name ("Accelerate",
// "Reverse", "Left", "Right"), so a control set built from named buttons needs no wiring.
Entity* DriveControls::slotEntity(int slot) const {
  static const char* const names[kSlots] = {"Accelerate", "Reverse", "Left", "Right"};
  const Ref<Entity>* refs[kSlots] = {&accelerate, &reverse, &left, &right};
  if (Entity* e = refs[slot]->get()) return e;
  return autoWire ? entity().find(names[slot]) : nullptr;
}

// A hidden button yields null here, so update() runs the slot's own ramp instead.
DriveInput* DriveControls::input(int slot) const {
  Entity* e = slotEntity(slot);
  return e && e->activeInHierarchy() ? findDriveInput(e) : nullptr;
}

// Key and pad state reach a hold input only on changes, like a second finger would, so a
// finger on the same button is never released by an idle keyboard.
void DriveControls::press(int slot, bool held) {
  Channel& c = ch_[slot];
  if (held == c.keyHeld) return;
  c.keyHeld = held;
  // Hidden buttons are released too, or they would come back held.
  if (DriveInput* in = findDriveInput(slotEntity(slot))) in->drivePress(held);
}

void DriveControls::update() {
  const float dt = world().time().deltaTime;
  bool keys[kSlots] = {false, false, false, false};
  bool boostKey = false;
  if (keyboard) {
    keys[kAccel] = Input::getKey(keys_.accelerate) || Input::getKey("Up");
    keys[kReverse] = Input::getKey(keys_.reverse) || Input::getKey("Down");
    keys[kLeft] = Input::getKey(keys_.left) || Input::getKey("Left");
    keys[kRight] = Input::getKey(keys_.right) || Input::getKey("Right");
    boostKey = Input::getKey(keys_.boost) || Input::getKey("Left Shift");
  }
  if (gamepad && Input::gamepadConnected()) {
    // Merged with |=, so letting go of a key does not release a slot the pad still holds.
    keys[kAccel] |= Input::gamepadControlHeld(keys_.padAccelerate) || Input::gamepadButton(GamepadButton::DpadUp);
    keys[kReverse] |= Input::gamepadControlHeld(keys_.padReverse) || Input::gamepadButton(GamepadButton::DpadDown);
    keys[kLeft] |= Input::gamepadControlHeld(keys_.padLeft) || Input::gamepadButton(GamepadButton::DpadLeft);
    keys[kRight] |= Input::gamepadControlHeld(keys_.padRight) || Input::gamepadButton(GamepadButton::DpadRight);
    boostKey |= Input::gamepadControlHeld(keys_.padBoost);
  }

  if (autoAccelerate_) {
    // Forward unless the player holds reverse, by key, pad or finger.
    const DriveInput* rev = input(kReverse);
    // The button's part is a ramped value: falling from 1 at 3 per second, it takes about 0.32 s
    // to reach 0.05, and only then does forward resume.
    keys[kAccel] = keys[kAccel] || !(keys[kReverse] || (rev && rev->driveValue() > 0.05f));
  }
  float v[kSlots];
  for (int s = 0; s < kSlots; ++s) {
    press(s, keys[s]);
    if (DriveInput* in = input(s)) {
      v[s] = std::clamp(in->driveValue(), 0.0f, 1.0f);
    } else {
      // At sensitivity 3 and a dt of 1/60 s a step is 0.05, so a held key reaches full in 20
      // frames.
      HoldRamp& r = ch_[s].ramp;
      r.sensitivity = sensitivity;
      r.pressing = keys[s];
      r.step(dt);
      v[s] = r.input;
    }
  }
  throttle_ = v[kAccel] - v[kReverse];
  // Opposite slots cancel out. Full right at sensitivity 0.4 gives (1 - 0) * 0.7 = 0.7.
  steering_ = (v[kRight] - v[kLeft]) * DriveSettings::steerScale(steerSensitivity_);
  bool boost = boostKey;
  if (Entity* b = boostButton.get(); b && b->activeInHierarchy())
    if (DriveInput* in = findDriveInput(b)) boost |= in->driveValue() > 0.5f;

  BoatController* boat = findBoat();
  // throttle_ and steering_ are already stored, so the getters report the player's input even when
  // no boat takes it.
  if (!boat) return;
  // A computer driver on the same boat (autopilot) has the wheel.
  if (auto* ai = boat->getComponent<ComputerDriver>(); ai && ai->isActiveAndEnabled()) return;
  boat->setInput(throttle_, steering_, boost);
}

// Releases go through press(), so a button held only by a finger is untouched: its keyHeld is
// false. The ramps are cleared so that enabling again starts from 0.
void DriveControls::onDisable() {
  for (int s = 0; s < kSlots; ++s) {
    press(s, false);
    ch_[s].ramp = HoldRamp{};
  }
  throttle_ = steering_ = 0;
  if (BoatController* b = boat_.get())
    if (auto* ai = b->getComponent<ComputerDriver>(); !ai || !ai->isActiveAndEnabled()) b->setInput(0, 0, false);
}

void DriveControls::describe() {
  TypeBuilder<DriveControls>::component("DriveControls")
      .field("accelerate", &DriveControls::accelerate)
      .field("reverse", &DriveControls::reverse)
      .field("left", &DriveControls::left)
      .field("right", &DriveControls::right)
      .field("boostButton", &DriveControls::boostButton)
      .field("vehicle", &DriveControls::vehicle)
      .field("autoWire", &DriveControls::autoWire)
      .field("keyboard", &DriveControls::keyboard)
      .field("gamepad", &DriveControls::gamepad)
      .field("sensitivity", &DriveControls::sensitivity)
      .computed("throttle", [](DriveControls& d) { return d.throttle(); })
      .computed("steering", [](DriveControls& d) { return d.steering(); })
      .computed("steerSensitivity", [](DriveControls& d) { return d.steerSensitivity(); });
}

}  // namespace iw
