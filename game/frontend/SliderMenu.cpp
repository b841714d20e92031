/*
 * Moves a row or column of cards by a single scrollbar value from 0 to 1, shared out evenly among
 * the cards. Opening state is set once in awake() from the store: locks, best lines and which
 * cards take a press. After that update() runs the frame in a fixed order: scroll step, layout,
 * magnet, buttons. NextButton() and PreviousButton() only record a target in k_, and buttons()
 * then eases the scrollbar towards it over later frames. Slides, Slide_Locks and Slide_Bests are
 * matched by index and may hold null entries.
 */
#include "game/frontend/SliderMenu.h"

#include <algorithm>

#include "game/level/LevelSummary.h"
#include "game/level/StoreKeys.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace iw {

namespace {

// Moves the fraction t of the remaining way from a to b. Called each frame with a constant t of
// 0.1, a move from 0 to 1 goes 0.1, 0.19, 0.271 and so on. A t of 0 stays put and 1 jumps straight
// there, so speed depends on the frame rate.
float ease(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
vec2 ease(vec2 a, vec2 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
vec3 ease(vec3 a, vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
// Alpha is eased like the other channels, so a tint can also fade a card.
Color ease(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// Switches the widget's whole entity, not just the component; an unset reference is skipped.
template <class W>
void showWidget(const Ref<W>& w, bool on) {
  if (W* x = w.get()) x->entity().setActive(on);
}

// A missing entity or one without a RectTransform counts as size 0, so callers can do their
// arithmetic without checking.
vec2 rectSize(Entity* e) {
  auto* rt = e ? e->getComponent<ui::RectTransform>() : nullptr;
  return rt ? rt->size() : vec2(0);
}

bool primaryHeld() { return Input::getMouseButton(MouseButton::Left); }

}  // namespace

// The braces fill Style by position, so each list must keep the order of the struct's fields:
// position, scale, rotation, colour, each as flag, value, transition.
SliderMenu::Style SliderMenu::style(Role r) const {
  switch (r) {
    case Role::Previous: return {PreviousPositionAnimation, PreviousOffset, PreviousOffsetTransition, PreviousScaleAnimation, PreviousScale, PreviousScaleTransition, PreviousRotateAnimation, PreviousRotation, PreviousRotationTransition, PreviousColorAnimation, PreviousColor, PreviousColorTransition};
    case Role::Active: return {ActivePositionAnimation, ActiveOffset, ActiveOffsetTransition, ActiveScaleAnimation, ActiveScale, ActiveScaleTransition, ActiveRotateAnimation, ActiveRotation, ActiveRotationTransition, ActiveColorAnimation, ActiveColor, ActiveColorTransition};
    case Role::Next: return {NextPositionAnimation, NextOffset, NextOffsetTransition, NextScaleAnimation, NextScale, NextScaleTransition, NextRotateAnimation, NextRotation, NextRotationTransition, NextColorAnimation, NextColor, NextColorTransition};
  }
  // Reached only for a value outside the three roles; gives a zeroed style.
  return {};
}

// The order matters: all locks go on, the open ones come off, and only then is each lock's state
// read to decide whether its card takes presses.
void SliderMenu::awake() {
  for (auto& l : Slide_Locks)
    if (l) l->setActive(true);
  Store* store = world().store();
  // With no store, or nothing saved yet, this is 0 and just the first level is open. A negative
  // value leaves every lock on.
  const int32_t unlocked = store ? store->getInt(keys::UnlockedLevels, 0) : 0;
  // The sign is checked before the cast to size_t, where a negative number would turn huge and
  // open everything. With 2 unlocked and 5 locks, last is 3 and locks 0, 1 and 2 are hidden.
  if (unlocked >= 0) {
    // Levels 0 up to the unlocked one are open; values past the list open them all.
    const size_t last = std::min(size_t(unlocked) + 1, Slide_Locks.size());
    for (size_t i = 0; i < last; ++i)
      if (Slide_Locks[i]) Slide_Locks[i]->setActive(false);
  }
  // An empty line hides the text's entity, which is also what happens to all of them without a
  // store.
  for (size_t i = 0; i < Slide_Bests.size(); ++i) {
    ui::Text* t = Slide_Bests[i].get();
    if (!t) continue;
    const std::string line = store ? levelCardBest(*store, int32_t(i)) : std::string();
    t->text = line;
    t->entity().setActive(!line.empty());
  }
  // A pointer on a lock reaches the card's button behind it (the lock is the card's child):
  // a locked card takes no press at all.
  for (size_t i = 0; i < Slide_Locks.size(); ++i) {
    Entity* lock = Slide_Locks[i].get();
    if (!lock) continue;
    // The lock set above is the single source of the open state; a null lock leaves its card's
    // button as it was.
    const bool open = !lock->activeSelf();
    Entity* card = i < Slides.size() ? Slides[i].get() : nullptr;
    ui::Button* own = card ? card->getComponent<ui::Button>() : nullptr;
    // The search starts at the lock's parent, so a button on the lock itself is not taken. It
    // covers a lock whose button is not on the Slides entry of the same index.
    ui::Button* under = lock->parent() ? lock->parent()->getComponentInParent<ui::Button>() : nullptr;
    if (own) own->setInteractable(open);
    if (under && under != own) under->setInteractable(open);
  }
}

// May return null when the scrollbar for the current direction is not set; callers check for that.
ui::Scrollbar* SliderMenu::activeScrollbar() const {
  return ScrollType == scrolltype::Horizontal ? HorizontalScrollbar.get() : VerticalScrollbar.get();
}

float SliderMenu::scrollValue() const {
  ui::Scrollbar* s = activeScrollbar();
  return s ? s->value() : 0.0f;
}

// The ranges are half open and meet without overlapping, so a value has one owner at most. With 5
// cards the step is 0.25 and card 2 owns values above 0.375 up to 0.625. Card 0 starts below zero,
// so 0 itself belongs to it, and the last card ends at 1.
bool SliderMenu::owns(int32_t i, float v) const {
  return v > ScrollStep_ * (float(i) - 0.5f) && v <= std::min(1.0f, ScrollStep_ * (float(i) + 0.5f));
}

// Works out its own step instead of using ScrollStep_, which is 0 until the first update().
// Returns -1 when no card owns the value.
int32_t SliderMenu::cardAt(float v) const {
  const float step = 1.0f / (float(Slides.size()) - 1);
  for (int32_t i = 0; i < int32_t(Slides.size()); ++i)
    if (v > step * (float(i) - 0.5f) && v <= std::min(1.0f, step * (float(i) + 0.5f))) return i;
  return -1;
}

// The target is one step from the current value, not from the centre of a card. The clamp keeps a
// press on the last card at 1. The move itself happens in buttons().
void SliderMenu::NextButton() {
  k_ = std::clamp(scrollValue() + ScrollStep_, 0.0f, 1.0f);
  ButtonClicked_ = true;
}

void SliderMenu::PreviousButton() {
  k_ = std::clamp(scrollValue() - ScrollStep_, 0.0f, 1.0f);
  ButtonClicked_ = true;
}

// The step must be set first, because owns() and the magnet depend on it: 5 cards give 1 / 4 =
// 0.25. The vertical layout must precede buttons(), which reads the active flags set there.
void SliderMenu::update() {
  n_ = float(Slides.size()) - 1;
  ScrollStep_ = 1.0f / n_;
  if (ScrollType == scrolltype::Horizontal) horizontalLayout();
  else verticalLayout();
  magnet();
  buttons();
}

// Only switches scrollbars and scroll directions. It places no cards and leaves the Previous and
// Next active flags alone.
void SliderMenu::horizontalLayout() {
  ui::ScrollRect* sr = ScrollObject ? ScrollObject->getComponent<ui::ScrollRect>() : nullptr;
  if (sr) sr->setHorizontalScrollbar(HorizontalScrollbar.get());
  if (ShowHorizontalScrollbar) {
    // Showing the scrollbar also turns scrolling on; hiding it leaves the scroll view's own
    // setting as it is.
    if (sr) sr->horizontal = true;
    showWidget(HorizontalScrollbar, true);
  } else {
    showWidget(HorizontalScrollbar, false);
  }
  if (sr) sr->vertical = false;
  showWidget(VerticalScrollbar, false);
}

void SliderMenu::verticalLayout() {
  // Distance between the centres of neighbouring cards: a height of 300 with margins of 10 above
  // and 20 below gives 330.
  const float pitch = SlideSize.y + SlideMargin.x + SlideMargin.z;
  if (ui::Canvas* c = SliderMenuCanvas.get())
    if (auto* scaler = c->getComponent<ui::CanvasScaler>()) {
      // SlidesInView cards with their margins fill the screen height.
      scaler->matchWidthOrHeight = 1;
      scaler->referenceResolution = vec2(scaler->referenceResolution.x, pitch * float(SlidesInView));
    }
  ui::ScrollRect* sr = ScrollObject ? ScrollObject->getComponent<ui::ScrollRect>() : nullptr;
  if (sr) sr->setVerticalScrollbar(VerticalScrollbar.get());
  if (ShowVerticalScrollbar) {
    if (sr) sr->vertical = true;
    showWidget(VerticalScrollbar, true);
  } else {
    showWidget(VerticalScrollbar, false);
  }
  if (sr) sr->horizontal = false;
  showWidget(HorizontalScrollbar, false);

  // Without a scrollbar the value is 0, which puts the first card in focus.
  const float v = VerticalScrollbar ? VerticalScrollbar->value() : 0.0f;
  for (int32_t j = 0; j < int32_t(Slides.size()); ++j) {
    Entity* card = Slides[size_t(j)].get();
    if (!card) continue;
    if (auto* rt = card->getComponent<ui::RectTransform>()) rt->sizeDelta = SlideSize;
    // Only the card in focus gets past this line, so the styling below runs at most once a frame.
    // If no card owns the value, styles and button flags stay as they were.
    if (!owns(j, v)) continue;
    for (int32_t i = 0; i < int32_t(Slides.size()); ++i)
      styleCard(i, i < j ? Role::Previous : i == j ? Role::Active : Role::Next);
    // The ends of the list: no Previous on the first card, no Next on the last.
    PreviousButtonActive_ = j != 0;
    NextButtonActive_ = j != int32_t(Slides.size()) - 1;
  }
}

// Eases one card towards the look of its role, starting from its present transform and colour, so
// a change of role blends on from wherever the card is. With an animation flag off, the value is
// set at once.
void SliderMenu::styleCard(int32_t i, Role r) {
  Entity* card = Slides[size_t(i)].get();
  if (!card) return;
  const Style s = style(r);
  const float W = SliderMenuCanvas ? rectSize(&SliderMenuCanvas->entity()).x : 0.0f;
  const float P = SlideSize.y + SlideMargin.x + SlideMargin.z;
  // Whole cards that fit below a centred one: 3 in view gives 1, and so does 4.
  const int32_t h = (SlidesInView - 1) / 2;  // integer division towards zero: -1 / 2 is 0

  const vec3 cur = card->localPosition();
  const float xTarget = s.Offset + W / 2;
  const float x = s.PositionAnimation ? ease(cur.x, xTarget, s.OffsetTransition) : xTarget;
  const float fi = float(i);
  // Half a card, plus the cards and margins below it, plus h pitches of room at the bottom. With
  // height 300, margins 10 and 20 and h = 1, card 0 is at 150 + 20 + 330 = 500 and card 1 at 830,
  // one pitch higher.
  const float y = SlideSize.y * (2 * fi + 1) / 2 + SlideMargin.x * fi + SlideMargin.z * (fi + 1) + P * float(h);
  card->setLocalPosition(vec3(x, y, 10));

  const vec3 sc = card->localScale();
  const vec2 scale = s.ScaleAnimation ? ease(vec2(sc), s.Scale, s.ScaleTransition) : s.Scale;
  card->setLocalScale(vec3(scale, 0));

  const vec3 rot = s.RotateAnimation ? ease(card->localEulerAngles(), s.Rotation, s.RotationTransition) : s.Rotation;
  card->setLocalEulerAngles(rot);

  // An Image is preferred and a RawImage is the fallback; a card with neither keeps its colours.
  ui::Graphic* g = card->getComponent<ui::Image>();
  if (!g) g = card->getComponent<ui::RawImage>();
  if (g) g->color = s.ColorAnimation ? ease(g->color, s.Tint, s.ColorTransition) : s.Tint;

  // Moves the focused card to the end of its parent's children. Card indices come from Slides, so
  // this reordering does not disturb them.
  if (r == Role::Active)
    if (Entity* parent = card->parent()) card->setSiblingIndex(parent->childCount() - 1);
}

// Acts only while nothing is pressed, so it does not pull against a drag.
void SliderMenu::magnet() {
  if (!SliderMagnet) return;
  const bool released = !primaryHeld() || (Input::touchSupported() && !Input::anyTouchActive());
  ui::Scrollbar* bar = activeScrollbar();
  if (!released || !bar) return;
  // Easing keeps the value between where it was and the card's centre, so it stays in that card's
  // range and no later card claims it. With step 0.25 and transition 0.1, a value of 0.3 moves to
  // 0.295.
  for (int32_t i = 0; i < int32_t(Slides.size()); ++i)
    if (owns(i, bar->value())) bar->setValue(ease(bar->value(), float(i) * ScrollStep_, MagnetTransition));
}

// Handles the whole button frame: lookup, looks, the pending move and placement. When buttons are
// switched off it returns early, so a pending move does not advance either.
void SliderMenu::buttons() {
  if (!ScrollButtons) return;
  if (!ScrollWithButtons) {
    ScrollButtons->setActive(false);
    return;
  }
  ScrollButtons->setActive(true);
  // Looked up by path every frame, so a scene may swap the buttons.
  const std::string base = ScrollButtons->path();
  PreviousButtonObject = world().find(base + "/Previous");
  NextButtonObject = world().find(base + "/Next");
  Entity* prev = PreviousButtonObject.get();
  Entity* next = NextButtonObject.get();
  // An unset sprite keeps the image the button already has.
  auto dress = [](Entity* b, const ui::Sprite& sprite, bool active) {
    if (!b) return;
    if (auto* img = b->getComponent<ui::Image>(); img && sprite) img->sprite = sprite;
    if (auto* button = b->getComponent<ui::Button>()) button->setInteractable(active);
  };
  dress(prev, PreviousButtonImage, PreviousButtonActive_);
  dress(next, NextButtonImage, NextButtonActive_);

  // A press on the screen (a drag of the cards) takes over from a button move. On a touch
  // screen it is a new touch that does so: the lifted finger of the button's own tap does not.
  if (primaryHeld() || (Input::touchSupported() && Input::anyTouchActive())) ButtonClicked_ = false;
  // The flag stays set after the target is reached, holding the bar there until a press clears it.
  // This runs after magnet(), so it has the last word on the value.
  if (ButtonClicked_)
    if (ui::Scrollbar* bar = activeScrollbar()) bar->setValue(ease(bar->value(), k_, ButtonTransition));

  const vec2 C = SliderMenuCanvas ? rectSize(&SliderMenuCanvas->entity()) : vec2(0);
  const vec2 Sp = rectSize(prev);
  const vec2 Sn = rectSize(next);
  if (ScrollType == scrolltype::Horizontal) {
    // Largest margin, which would bring the button to the canvas centre. It can be negative on a
    // narrow canvas, hence the max with 0 below: std::clamp needs its upper bound not to be under
    // its lower one. A canvas 800 wide and a button 100 wide give 350, and a left margin of 20
    // puts Previous at -330.
    const float limit = C.x / 2 - Sp.x / 2;
    if (prev) prev->setLocalPosition(vec3(-C.x / 2 + Sp.x / 2 + std::clamp(PreviousButtonMargin.w, 0.0f, std::max(limit, 0.0f)), 0, 0));
    if (next) next->setLocalPosition(vec3(C.x / 2 - Sn.x / 2 - std::clamp(NextButtonMargin.y, 0.0f, std::max(limit, 0.0f)), 0, 0));
  } else {
    const float limit = C.y / 2 - Sp.y / 2;
    // Previous sits at the bottom and Next at the top, matching cards that are stacked upwards.
    if (prev) prev->setLocalPosition(vec3(0, -C.y / 2 + Sp.y / 2 + std::clamp(PreviousButtonMargin.z, 0.0f, std::max(limit, 0.0f)), 0));
    if (next) next->setLocalPosition(vec3(0, C.y / 2 - Sn.y / 2 - std::clamp(NextButtonMargin.x, 0.0f, std::max(limit, 0.0f)), 0));
  }
}

void registerSliderMenuTypes() {
  registerEnum<scrolltype>({{"Horizontal", 0}, {"Vertical", 1}});
  using S = SliderMenu;
  // The computed entries read live state through the accessors; focus is -1 when no card owns the
  // scroll value.
  TypeBuilder<S>::component("SliderMenu")
      .field("SliderMenuCanvas", &S::SliderMenuCanvas)
      .field("ScrollObject", &S::ScrollObject)
      .field("Slides", &S::Slides)
      .field("Slide_Locks", &S::Slide_Locks)
      .field("Slide_Bests", &S::Slide_Bests)
      .field("ScrollType", &S::ScrollType)
      .field("ShowHorizontalScrollbar", &S::ShowHorizontalScrollbar)
      .field("HorizontalScrollbar", &S::HorizontalScrollbar)
      .field("ShowVerticalScrollbar", &S::ShowVerticalScrollbar)
      .field("VerticalScrollbar", &S::VerticalScrollbar)
      .field("ScrollWithButtons", &S::ScrollWithButtons)
      .field("ScrollButtons", &S::ScrollButtons)
      .field("PreviousButtonImage", &S::PreviousButtonImage)
      .field("NextButtonImage", &S::NextButtonImage)
      .field("PreviousButtonMargin", &S::PreviousButtonMargin)
      .field("NextButtonMargin", &S::NextButtonMargin)
      .field("ButtonTransition", &S::ButtonTransition)
      .field("SliderMagnet", &S::SliderMagnet)
      .field("MagnetTransition", &S::MagnetTransition)
      .field("SlidesInView", &S::SlidesInView)
      .field("SlideSize", &S::SlideSize)
      .field("SlideMargin", &S::SlideMargin)
      .field("PreviousPositionAnimation", &S::PreviousPositionAnimation)
      .field("PreviousOffset", &S::PreviousOffset)
      .field("PreviousOffsetTransition", &S::PreviousOffsetTransition)
      .field("PreviousScaleAnimation", &S::PreviousScaleAnimation)
      .field("PreviousScale", &S::PreviousScale)
      .field("PreviousScaleTransition", &S::PreviousScaleTransition)
      .field("PreviousRotateAnimation", &S::PreviousRotateAnimation)
      .field("PreviousRotation", &S::PreviousRotation)
      .field("PreviousRotationTransition", &S::PreviousRotationTransition)
      .field("PreviousColorAnimation", &S::PreviousColorAnimation)
      .field("PreviousColor", &S::PreviousColor)
      .field("PreviousColorTransition", &S::PreviousColorTransition)
      .field("ActivePositionAnimation", &S::ActivePositionAnimation)
      .field("ActiveOffset", &S::ActiveOffset)
      .field("ActiveOffsetTransition", &S::ActiveOffsetTransition)
      .field("ActiveScaleAnimation", &S::ActiveScaleAnimation)
      .field("ActiveScale", &S::ActiveScale)
      .field("ActiveScaleTransition", &S::ActiveScaleTransition)
      .field("ActiveRotateAnimation", &S::ActiveRotateAnimation)
      .field("ActiveRotation", &S::ActiveRotation)
      .field("ActiveRotationTransition", &S::ActiveRotationTransition)
      .field("ActiveColorAnimation", &S::ActiveColorAnimation)
      .field("ActiveColor", &S::ActiveColor)
      .field("ActiveColorTransition", &S::ActiveColorTransition)
      .field("NextPositionAnimation", &S::NextPositionAnimation)
      .field("NextOffset", &S::NextOffset)
      .field("NextOffsetTransition", &S::NextOffsetTransition)
      .field("NextScaleAnimation", &S::NextScaleAnimation)
      .field("NextScale", &S::NextScale)
      .field("NextScaleTransition", &S::NextScaleTransition)
      .field("NextRotateAnimation", &S::NextRotateAnimation)
      .field("NextRotation", &S::NextRotation)
      .field("NextRotationTransition", &S::NextRotationTransition)
      .field("NextColorAnimation", &S::NextColorAnimation)
      .field("NextColor", &S::NextColor)
      .field("NextColorTransition", &S::NextColorTransition)
      .computed("ScrollStep", [](S& s) { return s.ScrollStep(); })
      .computed("k", [](S& s) { return s.k(); })
      .computed("ButtonClicked", [](S& s) { return s.ButtonClicked(); })
      .computed("PreviousButtonActive", [](S& s) { return s.PreviousButtonActive(); })
      .computed("NextButtonActive", [](S& s) { return s.NextButtonActive(); })
      .computed("focus", [](S& s) { return s.cardAt(s.scrollValue()); })
      .op("NextButton", &S::NextButton)
      .op("PreviousButton", &S::PreviousButton);
}

}  // namespace iw
