#pragma once
// Interactive widgets: button, toggle, slider, scrollbar. Each is a PointerTarget, so the UI
// system's hit-testing, automation ("click": "Canvas/Menu/Play") and code all press them the
// same way. Values written from code raise the change notification like a player's change
// (the ...WithoutNotify setters do not).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiTypes.h"

namespace iw::ui {

class RectTransform;

// Tints of a widget's target graphic by state; the tint eases over fadeDuration seconds.
struct ColorBlock {
  static void describe();  // registers this type, its fields and its operations
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.55f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

class Selectable : public Component, public PointerTarget {
 public:
  // Off: the widget ignores presses and shows its disabled tint.
  bool interactable = true;
  ColorBlock colors;
  // The graphic that shows the state; the Graphic on the same entity when not set.
  Ref<Graphic> targetGraphic;
  // Off: the arrow keys and the d-pad pass it by (arrows that scroll a list the focus already
  // walks through).
  bool navigable = true;

  bool isInteractable() const;  // interactable, active and enabled, not in a locked group
  void setInteractable(bool on) { interactable = on; }
  bool isPressed() const { return pressed_; }

  bool pointerInteractable() const override { return isInteractable(); }
  void pointerDown() override;
  void pointerUp() override;
  void onDisable() override;

  // The UI system: hover state, and easing the tint once per frame.
  void setHovered(bool h) { hovered_ = h; }
  // Keyboard and pad focus (the UI system sets it while its highlight shows).
  void setFocused(bool f) { focused_ = f; }
  bool focused() const { return focused_; }
  void setGroupInteractable(bool g) { groupInteractable_ = g; }
  void updateTint(float dt);
  Graphic* graphic() const;

 protected:
  bool pressed_ = false;
  bool hovered_ = false;
  bool focused_ = false;
  bool groupInteractable_ = true;
  Color tint_{1, 1, 1, 1};
  bool tintKnown_ = false;
};

class Button : public Selectable {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::vector<UiBinding> onClick;
  // A key that clicks the button while it can be pressed ("Escape", "Return"); empty for none.
  std::string hotkey;
  UiEvent<> clicked;  // C++ listeners, after the scene bindings

  void pointerClick() override;
  // Clicks from code: bindings and listeners run if the button can be pressed.
  void press();
  // The label: the first Text among the button's children (null without one).
  Text* label() const;
  void setLabel(std::string s);
};

// A one-line text field. A press gives it focus (a phone shows its keyboard), typing adds to the
// text, Backspace takes the last character off, Return submits and Escape puts back what it held
// before. Only characters in `allowed` are taken (empty: any printable ASCII), at most maxLength.
// A press anywhere else ends the editing and keeps the text.
class TextField : public Selectable {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::string text;
  std::string placeholder;  // shown, dimmed, while the text is empty and the field has no focus
  std::string allowed;
  int32_t maxLength = 24;
  bool upperCase = false;  // letters are kept as capitals
  Ref<Text> textComponent;  // the display; the first Text among the children when not set
  std::vector<UiBinding> onSubmit;
  UiEvent<const std::string&> submitted;

  bool focused() const;
  void focus();
  void blur();
  // Replaces the text, filtered as typing is.
  void setText(std::string s);

  void pointerDown() override;
  void pointerClick() override { focus(); }
  void start() override { show(); }
  void update() override;
  void onDisable() override;

 private:
  void show();
  bool take(char c) const;
  Text* display() const;
  std::string before_;
  int64_t pressFrame_ = -1;
  int32_t shownCaret_ = -1;
  Color textColor_{1, 1, 1, 1};
  bool colorKnown_ = false;
};

// Marks a panel whose buttons the arrow keys and the d-pad walk through: the topmost one shown
// takes them, Return or pad A presses the focused widget, pad B presses its Escape button.
// Without one shown (a level in play) those keys do nothing to the widgets.
class FocusGroup : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // Focused when the panel opens; its first navigable widget when not set.
  Ref<Selectable> firstSelected;
  // While set (a key being chosen for a control) the keys are left to the panel.
  bool suspended = false;
};

class Toggle : public Selectable {
 public:
  static void describe();  // registers this type, its fields and its operations
  // The check mark, shown while on, and what shows while off (optional). Each is shown or hidden
  // with the graphics under it, so an "ON" caption on the mark goes with the mark.
  Ref<Graphic> graphic;
  Ref<Graphic> offGraphic;
  std::vector<UiBinding> onValueChanged;  // the argument is the new isOn (or the toggle)
  UiEvent<bool> valueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void pointerClick() override;
  void start() override;

 private:
  void showGraphic();
  bool isOn_ = true;
};

enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public DragHandler {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  std::vector<UiBinding> onValueChanged;  // the argument is the new value (or the slider)
  UiEvent<float> valueChanged;

  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);

  void pointerDown() override;
  bool dragInteractable() const override { return isInteractable(); }
  void drag(const PointerEvent& e) override;
  void start() override;
  // Moves the fill and the handle to the value (the UI system calls it before layout).
  void updateVisuals();

 private:
  float clampValue(float v) const;
  void setFromPointer(vec2 gui);
  float value_ = 0;
};

class Scrollbar : public Selectable, public DragHandler {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  int32_t numberOfSteps = 0;  // 0 or 1: continuous
  std::vector<UiBinding> onValueChanged;  // the argument is the new value (or the scrollbar)
  UiEvent<float> valueChanged;

  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float size() const { return size_; }  // the handle's share of the track, 0..1
  void setSize(float s);

  void pointerDown() override;
  bool dragInteractable() const override { return isInteractable(); }
  void drag(const PointerEvent& e) override;
  void updateVisuals();

 private:
  float stepped(float v) const;
  float valueAt(vec2 gui, float grabOffset) const;
  float value_ = 0;
  float size_ = 0.2f;
  float grab_ = 0;  // where on the handle the drag took hold, in value units
};

}  // namespace iw::ui
