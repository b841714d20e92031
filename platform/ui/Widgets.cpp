/*
 * Runs the interactive UI widgets: it turns pointer, keyboard and code input into state changes,
 * moves or recolours the graphics that show that state, and notifies. Value changes made through
 * the notifying setters run the same course: the new value is normalised, compared with the old
 * one, stored, shown, then sent to the scene bindings and after them to the C++ listeners. Sliders
 * and scrollbars read a press position from the shared current pointer event, while drags receive
 * theirs as an argument. Text fields share one focus reference, so at most one edits at a time.
 * The describe functions expose fields and operations by name.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace iw::ui {

namespace {
// Borrowed pointer, neither copied nor owned here. It is null until one is set, so readers check
// it before use.
const PointerEvent* g_event = nullptr;

bool horizontalAxis(Direction d) { return d == Direction::LeftToRight || d == Direction::RightToLeft; }
bool reversed(Direction d) { return d == Direction::RightToLeft || d == Direction::TopToBottom; }

// Position along a track rectangle, 0 at its start and 1 at its end, for a GUI point.
float alongTrack(const RectTransform& track, vec2 gui, Direction d) {
  // The rectangle holds its start corner in x, y and its size in z, w. With r.x = -100, a width of
  // 200 and a local x of 50, t is 150 / 200 = 0.75, or 0.25 when reversed. The result is not
  // clamped: a point beyond the track gives less than 0 or more than 1, and callers clamp it
  // themselves.
  const vec2 l = track.screenToLocal(gui);
  const vec4 r = track.rect();
  const int ax = horizontalAxis(d) ? 0 : 1;
  const float len = ax == 0 ? r.z : r.w;
  // A collapsed track would divide by zero below.
  if (len <= 0) return 0;
  float t = ((ax == 0 ? l.x - r.x : l.y - r.y)) / len;
  if (reversed(d)) t = 1 - t;
  return t;
}

// Anchors are fractions of the parent's rectangle, so a handle's or fill's parent serves as its
// track. Gives null for an unset reference, a root entity or a parent without a RectTransform, and
// callers then try their next choice.
RectTransform* parentRect(const Ref<RectTransform>& r) {
  if (!r) return nullptr;
  Entity* p = r->entity().parent();
  return p ? p->getComponent<RectTransform>() : nullptr;
}
}  // namespace

const PointerEvent* currentPointerEvent() { return g_event; }
void detail::setCurrentPointerEvent(const PointerEvent* e) { g_event = e; }

// ---------------------------------------------------------------- Selectable

bool Selectable::isInteractable() const { return interactable && groupInteractable_ && isActiveAndEnabled(); }

void Selectable::pointerDown() {
  if (isInteractable()) pressed_ = true;
}

// Clears without asking isInteractable(), so a widget locked during a press does not stay pressed.
void Selectable::pointerUp() { pressed_ = false; }

// A disabled widget may get no release or hover change, so the state is dropped here and it does
// not come back looking pressed. The tint is kept and eases on from where it stood.
void Selectable::onDisable() {
  pressed_ = false;
  hovered_ = false;
  focused_ = false;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::updateTint(float dt) {
  Graphic* g = graphic();
  if (!g) return;
  // The order is the priority: disabled beats pressed, and pressed beats hovered or focused.
  Color target = !isInteractable()    ? colors.disabledColor
               : pressed_              ? colors.pressedColor
               : hovered_ || focused_  ? colors.highlightedColor
                                    : colors.normalColor;
  const float m = colors.colorMultiplier;
  // The multiplier brightens only red, green and blue, each capped at 1; alpha passes through
  // unchanged.
  target = Color(std::min(1.0f, target.r * m), std::min(1.0f, target.g * m), std::min(1.0f, target.b * m), target.a);
  // The first call takes the target at once, so a widget does not fade in from white. A zero or
  // negative duration also lands here, which keeps it out of the division below.
  if (!tintKnown_ || colors.fadeDuration <= 0) {
    tint_ = target;
    tintKnown_ = true;
  } else {
    // Each call closes this share of the remaining gap: a 0.02 s frame with a 0.1 s fade covers a
    // fifth of it. The clamp stops a long frame from overshooting.
    const float t = std::clamp(dt / colors.fadeDuration, 0.0f, 1.0f);
    tint_ = Color(tint_.r + (target.r - tint_.r) * t, tint_.g + (target.g - tint_.g) * t, tint_.b + (target.b - tint_.b) * t,
                  tint_.a + (target.a - tint_.a) * t);
  }
  g->setTint(tint_);
}

// ---------------------------------------------------------------- Button

void Button::pointerClick() { press(); }

void Button::press() {
  // Code can call this directly, so the check cannot be left to the pointer side.
  if (!isInteractable()) return;
  invokeBindings(onClick, entityPtr());
  clicked.invoke();
}

Text* Button::label() const { return entity().getComponentInChildren<Text>(true); }

void Button::setLabel(std::string s) {
  if (Text* t = label()) t->text = std::move(s);
}

// ---------------------------------------------------------------- TextField

namespace {
// One field edits at a time: focusing one ends the other's editing.
Ref<TextField>& focusedField() {
  // Shared by all text fields; focused() compares against it, so no field keeps an editing flag of
  // its own.
  static Ref<TextField> f;
  return f;
}
}  // namespace

bool TextField::focused() const { return focusedField().get() == this; }

void TextField::focus() {
  if (!isInteractable() || focused()) return;
  // The other field has to blur first: its blur() stops text input, which would undo the start
  // below if it came later.
  if (TextField* other = focusedField().get()) other->blur();
  focusedField() = this;
  // Escape in update() restores this copy.
  before_ = text;
  Input::startTextInput();
  show();
}

void TextField::blur() {
  if (!focused()) return;
  // Cleared before show(), which asks focused() whether to draw the caret or the placeholder.
  focusedField() = nullptr;
  Input::stopTextInput();
  show();
}

// Tests single bytes against printable ASCII, 32 to 126, so every byte of a multi-byte UTF-8
// character is refused.
bool TextField::take(char c) const {
  if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
  return allowed.empty() || allowed.find(c) != std::string::npos;
}

void TextField::setText(std::string s) {
  std::string kept;
  for (char c : s) {
    // Capitals are made before the test, so with upperCase on, `allowed` has to list the capital
    // letters. The cast matters because toupper is undefined for negative char values.
    if (upperCase) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (take(c) && int32_t(kept.size()) < maxLength) kept += c;
  }
  text = std::move(kept);
  show();
}

void TextField::pointerDown() {
  Selectable::pointerDown();
  // Lets update() tell a press on this field from a press elsewhere in the same frame.
  pressFrame_ = Input::frame();
}

void TextField::update() {
  if (!focused()) return;
  for (const Pointer& p : Input::pointers())
    if (p.pressedThisFrame && pressFrame_ != Input::frame()) return blur();
  if (Input::getKeyDown("Escape")) {
    // Restored before blur(), whose show() then displays the old text.
    text = before_;
    return blur();
  }
  // What was typed this frame comes before a Return in the same frame.
  bool changed = false;
  if (Input::getKeyDown("Backspace") && !text.empty()) {
    text.pop_back();
    changed = true;
  }
  for (char c : Input::textThisFrame()) {
    if (upperCase) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (take(c) && int32_t(text.size()) < maxLength) {
      text += c;
      changed = true;
    }
  }
  if (Input::getKeyDown("Return") || Input::getKeyDown("Keypad Enter")) {
    // Editing ends before the handlers run, so they find the field without focus and one that
    // calls focus() again keeps it.
    blur();
    invokeBindings(onSubmit, entityPtr());
    submitted.invoke(text);
    return;
  }
  // The caret blinks twice a second; the display changes only when something shows differently.
  const int32_t caret = int32_t(world().time().unscaledTime * 2) % 2;
  if (changed || caret != shownCaret_) show();
}

void TextField::onDisable() {
  // Gives up the shared focus and stops text input, so a hidden field does not go on holding the
  // keyboard.
  blur();
  Selectable::onDisable();
}

Text* TextField::display() const {
  if (Text* t = textComponent.get()) return t;
  return entity().getComponentInChildren<Text>(true);
}

void TextField::show() {
  Text* t = display();
  if (!t) return;
  // The authored colour is read only once: the placeholder below writes a dimmed colour into the
  // same Text, and reading it again would dim it further.
  if (!colorKnown_) {
    textColor_ = t->color;
    colorKnown_ = true;
  }
  const bool f = focused();
  // The phase flips every half second: at 3.2 s it is 6 % 2 = 0 and the caret is drawn, at 3.7 s
  // it is 7 % 2 = 1 and it is not. Without focus it is -1, which matches neither phase.
  shownCaret_ = f ? int32_t(world().time().unscaledTime * 2) % 2 : -1;
  if (text.empty() && !f) {
    t->text = placeholder;
    t->color = Color(textColor_.r, textColor_.g, textColor_.b, textColor_.a * 0.45f);
    return;
  }
  t->color = textColor_;
  t->text = f && shownCaret_ == 0 ? text + "|" : text;
}

// ---------------------------------------------------------------- Toggle

void Toggle::start() { showGraphic(); }

namespace {
// A mark on its own child entity takes its captions with it; a mark on the toggle's own entity
// is only itself (its children are the rest of the toggle).
void showMark(const Toggle& t, Graphic* g, bool on) {
  if (!g) return;
  g->setEnabled(on);
  if (&g->entity() == &t.entity()) return;
  std::vector<Graphic*> under;
  g->entity().getComponentsInChildren<Graphic>(under, true);
  for (Graphic* x : under) x->setEnabled(on);
}
}  // namespace

void Toggle::showGraphic() {
  showMark(*this, graphic.get(), isOn_);
  showMark(*this, offGraphic.get(), !isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::setIsOn(bool on) {
  // An unchanged state raises no notification, so a listener that writes the same state back does
  // not loop.
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  const Json v = on;
  invokeBindings(onValueChanged, entityPtr(), &v);
  valueChanged.invoke(on);
}

void Toggle::pointerClick() {
  if (isInteractable()) setIsOn(!isOn_);
}

// ---------------------------------------------------------------- Slider

float Slider::clampValue(float v) const {
  // The bounds may be given in either order, but std::clamp needs the lower one first. NaN is
  // replaced beforehand because clamping would let it through.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
  updateVisuals();
}

void Slider::setValue(float v) {
  v = clampValue(v);
  // Compared after clamping and rounding, so dragging on past the end of the track does not notify
  // again.
  if (v == value_) return;
  value_ = v;
  updateVisuals();
  const Json j = v;
  invokeBindings(onValueChanged, entityPtr(), &j);
  valueChanged.invoke(v);
}

float Slider::normalizedValue() const {
  // Also works with swapped bounds: from 10 to 0, a value of 7 gives -3 / -10 = 0.3. Equal bounds
  // would divide by zero.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

// Brings the authored value into range and places the visuals without notifying.
void Slider::start() { setValueWithoutNotify(value_); }

void Slider::pointerDown() {
  Selectable::pointerDown();
  if (const PointerEvent* e = currentPointerEvent(); e && isInteractable()) setFromPointer(e->position);
}

void Slider::drag(const PointerEvent& e) {
  if (isInteractable()) setFromPointer(e.position);
}

void Slider::setFromPointer(vec2 gui) {
  RectTransform* track = parentRect(handleRect);
  if (!track) track = parentRect(fillRect);
  if (!track) track = getComponent<RectTransform>();
  // Without a laid-out track the pointer cannot be mapped, so the value stays as it is.
  if (!track || !track->laidOut()) return;
  setNormalizedValue(alongTrack(*track, gui, direction));
}

void Slider::updateVisuals() {
  const float t = normalizedValue();
  const int ax = horizontalAxis(direction) ? 0 : 1;
  const bool rev = reversed(direction);
  // At t = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed. Only the anchors along the
  // slider's axis are written.
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin[ax] = rev ? 1 - t : 0;
    f->anchorMax[ax] = rev ? 1 : t;
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin[ax] = h->anchorMax[ax] = rev ? 1 - t : t;
  }
}

// ---------------------------------------------------------------- Scrollbar

float Scrollbar::stepped(float v) const {
  if (std::isnan(v)) v = 0;
  v = std::clamp(v, 0.0f, 1.0f);
  // Five steps give stops at 0, 0.25, 0.5, 0.75 and 1: 0.6 * 4 = 2.4 rounds to 2 and gives 0.5. A
  // single step would divide by zero, hence the test.
  if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
  return v;
}

void Scrollbar::setValueWithoutNotify(float v) {
  value_ = stepped(v);
  updateVisuals();
}

void Scrollbar::setValue(float v) {
  v = stepped(v);
  if (v == value_) return;
  value_ = v;
  updateVisuals();
  const Json j = v;
  invokeBindings(onValueChanged, entityPtr(), &j);
  valueChanged.invoke(v);
}

void Scrollbar::setSize(float s) {
  size_ = std::isnan(s) ? 0 : std::clamp(s, 0.0f, 1.0f);
  updateVisuals();
}

void Scrollbar::updateVisuals() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  const int ax = horizontalAxis(direction) ? 0 : 1;
  // The handle's start travels only over the track it does not cover. With value 0.5 and size 0.2
  // it starts at 0.4 and ends at 0.6, so at value 1 its end just meets the track's end.
  const float move = value_ * (1 - size_);
  if (reversed(direction)) {
    h->anchorMin[ax] = 1 - move - size_;
    h->anchorMax[ax] = 1 - move;
  } else {
    h->anchorMin[ax] = move;
    h->anchorMax[ax] = move + size_;
  }
}

float Scrollbar::valueAt(vec2 gui, float grab) const {
  RectTransform* track = parentRect(handleRect);
  if (!track) track = getComponent<RectTransform>();
  if (!track || !track->laidOut()) return value_;
  const float t = alongTrack(*track, gui, direction);
  const float room = 1 - size_;
  if (room <= 1e-5f) return 0;
  // Reverses the placement in updateVisuals(): with size 0.2 and grab 0.1, a pointer at 0.7 gives
  // 0.6 / 0.8 = 0.75. A handle that fills the track has no room to move and was answered with 0
  // above.
  return std::clamp((t - grab) / room, 0.0f, 1.0f);
}

void Scrollbar::pointerDown() {
  Selectable::pointerDown();
  const PointerEvent* e = currentPointerEvent();
  if (!e || !isInteractable()) return;
  RectTransform* track = parentRect(handleRect);
  if (!track) track = getComponent<RectTransform>();
  if (!track || !track->laidOut()) return;
  const float t = alongTrack(*track, e->position, direction);
  // Start of the handle as a fraction of the track, the same measure as t, so the two compare
  // directly in either direction.
  const float start = value_ * (1 - size_);
  if (t >= start && t <= start + size_) {
    grab_ = t - start;  // took hold of the handle: it stays under the finger
  } else {
    grab_ = size_ * 0.5f;  // on the track: the handle jumps to the finger
    setValue(valueAt(e->position, grab_));
  }
}

void Scrollbar::drag(const PointerEvent& e) {
  // Uses the offset pointerDown() stored, so the handle keeps its place under the pointer through
  // the drag.
  if (isInteractable()) setValue(valueAt(e.position, grab_));
}

void ColorBlock::describe() {
  TypeBuilder<ColorBlock>::record("ColorBlock")
      .field("normalColor", &ColorBlock::normalColor)
      .field("highlightedColor", &ColorBlock::highlightedColor)
      .field("pressedColor", &ColorBlock::pressedColor)
      .field("disabledColor", &ColorBlock::disabledColor)
      .field("colorMultiplier", &ColorBlock::colorMultiplier)
      .field("fadeDuration", &ColorBlock::fadeDuration);
}

void Button::describe() {
  auto button = TypeBuilder<Button>::component("Button");
  selectableFields(button);
  button.field("onClick", &Button::onClick)
      .field("hotkey", &Button::hotkey)
      // The label's text, so "Canvas/Menu/Play.text" reads and writes what the button shows.
      .computed("text", [](Button& b) {
        Text* t = b.label();
        return t ? t->text : std::string();
      })
      .op("text", &Button::setLabel)
      .op("Press", &Button::press);
}

void FocusGroup::describe() {
  TypeBuilder<FocusGroup>::component("FocusGroup")
      .field("firstSelected", &FocusGroup::firstSelected)
      .field("suspended", &FocusGroup::suspended);
}

void Toggle::describe() {
  auto toggle = TypeBuilder<Toggle>::component("Toggle");
  selectableFields(toggle);
  // The field binds straight to isOn_, while the setter operation of the same name goes through
  // setIsOn() and notifies. A value loaded into the field is shown by start().
  toggle.field("isOn", &Toggle::isOn_)
      .field("graphic", &Toggle::graphic)
      .field("offGraphic", &Toggle::offGraphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .op("isOn", &Toggle::setIsOn)
      .op("isOn", &Toggle::isOn)
      .op("SetIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify);
}

void Slider::describe() {
  // These numbers have to follow the order of the Direction enumerators. Scrollbar has a field of
  // the same enum and does not register it itself.
  registerEnum<Direction>({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  auto slider = TypeBuilder<Slider>::component("Slider");
  selectableFields(slider);
  slider.field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("direction", &Slider::direction)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("value", &Slider::value_)
      .field("onValueChanged", &Slider::onValueChanged)
      .computed("normalizedValue", [](Slider& s) { return s.normalizedValue(); })
      .op("value", &Slider::setValue)
      .op("value", &Slider::value)
      .op("SetValueWithoutNotify", &Slider::setValueWithoutNotify);
}

void Scrollbar::describe() {
  auto bar = TypeBuilder<Scrollbar>::component("Scrollbar");
  selectableFields(bar);
  bar.field("handleRect", &Scrollbar::handleRect)
      .field("direction", &Scrollbar::direction)
      .field("value", &Scrollbar::value_)
      .field("size", &Scrollbar::size_)
      .field("numberOfSteps", &Scrollbar::numberOfSteps)
      .field("onValueChanged", &Scrollbar::onValueChanged)
      .op("value", &Scrollbar::setValue)
      .op("value", &Scrollbar::value)
      .op("size", &Scrollbar::setSize)
      .op("SetValueWithoutNotify", &Scrollbar::setValueWithoutNotify);
}

void TextField::describe() {
  auto field = TypeBuilder<TextField>::component("TextField");
  selectableFields(field);
  field.field("text", &TextField::text)
      .field("placeholder", &TextField::placeholder)
      .field("allowed", &TextField::allowed)
      .field("maxLength", &TextField::maxLength)
      .field("upperCase", &TextField::upperCase)
      .field("textComponent", &TextField::textComponent)
      .field("onSubmit", &TextField::onSubmit)
      .computed("focused", [](TextField& f) { return f.focused(); })
      .op("setText", &TextField::setText)
      .op("Focus", &TextField::focus)
      .op("Blur", &TextField::blur);
}

}  // namespace iw::ui
