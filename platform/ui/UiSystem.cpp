#include "platform/ui/UiSystem.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace iw::ui {

namespace {

// A negative width means no clip, so the other rectangle is returned whole. (0, 0, 100, 100) with
// (50, 20, 100, 50) gives (50, 20, 50, 50). Rectangles that do not meet give a zero extent, which
// still counts as a clip and must not be confused with having none.
vec4 intersect(vec4 a, vec4 b) {
  if (a.z < 0) return b;
  if (b.z < 0) return a;
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool inside(vec4 clip, vec2 p) {
  return clip.z < 0 || (p.x >= clip.x && p.x <= clip.x + clip.z && p.y >= clip.y && p.y <= clip.y + clip.w);
}

// Flips y between a bottom and a top origin: at height 600, y 500 becomes 100.
vec2 toGui(vec2 screen) { return vec2(screen.x, float(Screen::height()) - screen.y); }

// Sets the event being delivered for the length of a scope.
struct CurrentEvent {
  explicit CurrentEvent(const PointerEvent* e) { detail::setCurrentPointerEvent(e); }
  ~CurrentEvent() { detail::setCurrentPointerEvent(nullptr); }
};

// What a component is, as far as layout and painting care. Casting every component of every
// node each frame was a large part of a headless frame; a component's dynamic type never
// changes, so this is worked out once per type.
struct UiKinds {
  bool rect = false, selectable = false, slider = false, scrollbar = false, mask = false, group = false,
       graphic = false, button = false, toggle = false, focusGroup = false;
};

UiKinds kindsOf(Component* c) {
  // Open addressing on the type's address: a lookup is one or two probes, where a scan of every
  // type seen so far cost more than the casts it saved once the game had a hundred types.
  struct Slot {
    const std::type_info* type = nullptr;
    UiKinds kinds;
  };
  constexpr size_t kSlots = 512;  // a power of two, well above the number of component types
  static Slot table[kSlots];
  const std::type_info* t = &typeid(*c);
  size_t i = (reinterpret_cast<uintptr_t>(t) >> 4) & (kSlots - 1);
  for (size_t probes = 0; probes < kSlots && table[i].type; ++probes, i = (i + 1) & (kSlots - 1))
    if (table[i].type == t) return table[i].kinds;
  UiKinds v;
  v.rect = dynamic_cast<RectTransform*>(c) != nullptr;
  v.selectable = dynamic_cast<Selectable*>(c) != nullptr;
  v.slider = dynamic_cast<Slider*>(c) != nullptr;
  v.scrollbar = dynamic_cast<Scrollbar*>(c) != nullptr;
  v.mask = dynamic_cast<RectMask2D*>(c) != nullptr;
  v.group = dynamic_cast<CanvasGroup*>(c) != nullptr;
  v.graphic = dynamic_cast<Graphic*>(c) != nullptr;
  v.button = dynamic_cast<Button*>(c) != nullptr;
  v.toggle = dynamic_cast<Toggle*>(c) != nullptr;
  v.focusGroup = dynamic_cast<FocusGroup*>(c) != nullptr;
  if (!table[i].type) table[i] = {t, v};
  return v;
}

bool hasCanvasGroup(const Entity& e) {
  for (auto& c : e.components())
    if (kindsOf(c.get()).group) return true;
  return false;
}

}  // namespace

UiSystem::UiSystem(World& world, Window* window) : world_(world), window_(window) {
  nodes_.reserve(2048);
  // Canvases come and go with panels and world-space bars: room for them all up front.
  enabledCanvases_.reserve(64);
  canvases_.reserve(64);
  if (window_ && !painter_.initGpu(window_->sdlWindow(), window_->glContext())) {
    log::error("GUI could not start on the window; widgets are laid out but not drawn");
    window_ = nullptr;
  }
}

UiSystem::~UiSystem() = default;

void UiSystem::track(Canvas* c, bool enabled) {
  std::erase(enabledCanvases_, c);
  if (enabled) enabledCanvases_.push_back(c);
}

void UiSystem::addedToWorld() {
  enabledCanvases_.clear();
  world_.forEachEntity([this](Entity& e) {
    if (!e.activeInHierarchy()) return;
    for (auto* c : e.getComponents<Canvas>())
      if (c->isActiveAndEnabled()) enabledCanvases_.push_back(c);
  });
}

UiSystem* UiSystem::active() {
  World* w = World::currentOrNull();
  return w ? w->system<UiSystem>() : nullptr;
}

// Climbs from the entity through its ancestors to the first enabled component that implements T,
// so a press on a label inside a button reaches the button. Components of an entity being
// destroyed are passed over.
template <class T>
T* UiSystem::handlerUp(Entity* from) const {
  for (Entity* e = from; e; e = e->parent())
    for (auto& c : e->components())
      if (c->enabled() && !e->isBeingDestroyed())
        if (T* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

// ---------------------------------------------------------------- layout

void UiSystem::walk(Entity& e, const RectTransform* parentRt, vec4 parentRect, const mat3& parentToScreen, float scale,
                    vec4 clip, float alpha, bool interactable, bool raycast) {
  if (!e.activeSelf() || e.isBeingDestroyed()) return;
  if (auto* g = hasCanvasGroup(e) ? e.getComponent<CanvasGroup>() : nullptr; g && g->enabled()) {
    alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    interactable = interactable && g->interactable;
    raycast = raycast && g->blocksRaycasts;
  }
  RectTransform* rt = nullptr;
  bool masks = false, focusGroup = false;
  for (auto& c : e.components()) {
    Component* k = c.get();
    const UiKinds kind = kindsOf(k);
    if (kind.focusGroup && k->enabled()) focusGroup = true;
    if (kind.rect && !rt) rt = static_cast<RectTransform*>(k);
    if (kind.selectable) {
      auto* s = static_cast<Selectable*>(k);
      s->setGroupInteractable(interactable);
      // Sliders and scrollbars place their fill and handle before those are laid out.
      if (s->enabled()) {
        if (kind.slider) static_cast<Slider*>(k)->updateVisuals();
        else if (kind.scrollbar) static_cast<Scrollbar*>(k)->updateVisuals();
      }
    }
    if (kind.mask && k->enabled()) masks = true;
  }
  vec4 rect = parentRect;
  mat3 toScreen = parentToScreen;
  if (rt) {
    rt->layoutIn(parentRect, parentToScreen, scale);
    rect = rt->rect();
    toScreen = rt->toScreen();
    if (focusGroup) topGroup_ = int(nodes_.size());
    nodes_.push_back({&e, rt, clip, alpha, raycast, scale});
    if (masks) clip = intersect(clip, rt->screenRect());
  }
  (void)parentRt;
  for (size_t i = 0; i < e.childCount(); ++i)
    walk(*e.child(i), rt ? rt : parentRt, rect, toScreen, scale, clip, alpha, interactable, raycast);
}

void UiSystem::layout() {
  nodes_.clear();
  topGroup_ = -1;
  canvases_.clear();
  for (Canvas* c : enabledCanvases_) {
    if (!c->isActiveAndEnabled() || c->entity().isBeingDestroyed()) continue;
    // A canvas inside another canvas is laid out as part of it.
    Entity* p = c->entity().parent();
    bool nested = false;
    for (; p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
    if (!nested) canvases_.push_back(c);
  }
  // Stable insertion sort: a handful of canvases, and std::stable_sort allocates a buffer.
  for (size_t i = 1; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    size_t j = i;
    for (; j > 0 && c->sortingOrder < canvases_[j - 1]->sortingOrder; --j) canvases_[j] = canvases_[j - 1];
    canvases_[j] = c;
  }
  float safe[4];
  Screen::safeRect(safe);
  for (Canvas* c : canvases_) {
    Entity& e = c->entity();
    RectTransform* rt = c->rectTransform();
    if (!rt) rt = e.addComponent<RectTransform>();
    const float scale = c->scaleFactor();
    rt->layoutAsCanvas(vec2(safe[2], safe[3]), scale, vec2(safe[0], safe[1]));
    float alpha = 1;
    bool interactable = true, raycast = true;
    if (auto* g = e.getComponent<CanvasGroup>(); g && g->enabled()) {
      alpha = std::clamp(g->alpha, 0.0f, 1.0f);
      interactable = g->interactable;
      raycast = g->blocksRaycasts;
    }
    // A whole screen may be one focus group (an editor with no panels of its own).
    if (auto* g = e.getComponent<FocusGroup>(); g && g->enabled()) topGroup_ = int(nodes_.size());
    nodes_.push_back({&e, rt, vec4(0, 0, -1, -1), alpha, raycast, scale});
    for (size_t i = 0; i < e.childCount(); ++i)
      walk(*e.child(i), rt, rt->rect(), rt->toScreen(), scale, vec4(0, 0, -1, -1), alpha, interactable, raycast);
  }
}

// ---------------------------------------------------------------- hit-testing

const UiSystem::Node* UiSystem::hitNode(vec2 gui) const {
  // The last node painted lies on top, so the search starts at the end.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    const Node& n = *it;
    // Parts cut away by a mask are invisible and must not catch the pointer.
    if (!n.raycast || !inside(n.clip, gui)) continue;
    for (auto& c : n.entity->components()) {
      if (!kindsOf(c.get()).graphic) continue;
      auto* g = static_cast<Graphic*>(c.get());
      // A widget is hit through a graphic: without an enabled raycast target it lets the pointer
      // through to what lies beneath. The point is tested in local units, so a rotated widget is
      // hit by its real shape.
      if (g->enabled() && g->raycastTarget && n.rt->containsScreenPoint(gui)) return &n;
    }
  }
  return nullptr;
}

Entity* UiSystem::raycast(vec2 gui) {
  // Lays out first, so the answer includes moves made since the last pass.
  layout();
  const Node* n = hitNode(gui);
  return n ? n->entity : nullptr;
}

// ---------------------------------------------------------------- pointer events

void UiSystem::finishPointer(PointerState& s, const PointerEvent& ev, bool released) {
  CurrentEvent cur(&ev);
  // Ends whatever the pointer holds. With released false this is a cancel: the widget gets
  // pointerUp but no click, and a running drag still gets its endDrag.
  Component* press = s.press.get();
  if (auto* t = dynamic_cast<PointerTarget*>(press)) {
    // Delivered even if the widget was hidden meanwhile, so nothing stays held.
    t->pointerUp();
    if (released && s.clickEligible) {
      const Node* hit = hitNode(ev.position);
      PointerTarget* under = hit ? handlerUp<PointerTarget>(hit->entity) : nullptr;
      // The widget under the pointer must be the one that was pressed, so sliding off a button
      // before letting go does not click it.
      if (under == t && t->pointerInteractable()) t->pointerClick();
    }
  }
  // Until the threshold is passed, s.drag is only a candidate that never got beginDrag, so it gets
  // no endDrag either.
  if (s.dragging)
    if (auto* d = dynamic_cast<DragHandler*>(s.drag.get())) d->endDrag(ev);
  s.press.reset();
  s.drag.reset();
  s.dragging = false;
  s.clickEligible = false;
}

UiSystem::PointerState& UiSystem::pointerState(int64_t id) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const PointerState& s) { return s.id == id; });
  if (it != pointers_.end()) return *it;
  pointers_.emplace_back();
  pointers_.back().id = id;
  return pointers_.back();
}

// The mouse hovers the selectable under it, and only that one.
void UiSystem::hoverPointer(PointerState& s, Entity* he) {
  Selectable* h = he ? handlerUp<Selectable>(he) : nullptr;
  if (h == s.hover.get()) return;
  if (auto* old = dynamic_cast<Selectable*>(s.hover.get())) old->setHovered(false);
  if (h) h->setHovered(true);
  s.hover = h;
}

// A new press goes to the target and the drag handler under it (a press still held ends first).
void UiSystem::pressPointer(PointerState& s, const PointerEvent& ev, Entity* he) {
  if (s.press) finishPointer(s, ev, false);
  s.pressPosition = ev.position;
  s.clickEligible = true;
  s.dragging = false;
  PointerTarget* t = he ? handlerUp<PointerTarget>(he) : nullptr;
  if (t && t->pointerInteractable()) {
    s.press = dynamic_cast<Component*>(t);
    t->pointerDown();
  }
  DragHandler* d = he ? handlerUp<DragHandler>(he) : nullptr;
  s.drag = d && d->dragInteractable() ? dynamic_cast<Component*>(d) : nullptr;
}

// A held pointer that has moved past the threshold drags; after that every movement does.
void UiSystem::dragPointer(PointerState& s, const PointerEvent& ev, float threshold) {
  auto* d = dynamic_cast<DragHandler*>(s.drag.get());
  if (!d) return;
  if (!s.dragging && glm::length(ev.position - s.pressPosition) >= threshold) {
    s.dragging = true;
    // A drag taken by another widget (a scroll view around a button) cancels the press.
    if (s.press && s.press.get() != s.drag.get()) {
      if (auto* t = dynamic_cast<PointerTarget*>(s.press.get())) t->pointerUp();
      s.press.reset();
      s.clickEligible = false;
    }
    d->beginDrag(ev);
    d->drag(ev);
  } else if (s.dragging && ev.delta != vec2(0)) {
    d->drag(ev);
  }
}

void UiSystem::dispatchPointers() {
  for (auto& s : pointers_) s.seen = false;
  const float threshold = 8.0f * Screen::pixelRatio();
  const vec2 wheel = Input::mouseScrollDelta();
  bool wheelDone = false;
  for (const Pointer& p : Input::pointers()) {
    PointerState& s = pointerState(p.id);
    s.seen = true;
    PointerEvent ev;
    ev.pointerId = p.id;
    ev.position = toGui(p.position);
    ev.delta = vec2(p.delta.x, -p.delta.y);
    ev.pressPosition = p.pressedThisFrame ? ev.position : s.pressPosition;
    const bool isMouse = p.id == Pointer::kMousePointer;
    if (isMouse) ev.scrollDelta = wheel;
    CurrentEvent cur(&ev);
    const Node* hit = hitNode(ev.position);
    Entity* he = hit ? hit->entity : nullptr;

    if (isMouse) hoverPointer(s, he);
    if (p.pressedThisFrame) pressPointer(s, ev, he);
    if (p.held || p.releasedThisFrame) dragPointer(s, ev, threshold);

    if (p.releasedThisFrame) {
      releases_.push_back({ev.position, s.pressPosition});
      finishPointer(s, ev, true);
    }

    if (isMouse && wheel != vec2(0) && he && !wheelDone) {
      wheelDone = true;
      if (auto* sh = handlerUp<ScrollHandler>(he)) sh->scroll(ev);
    }
  }
  // Pointers that went away without a release (a device gone): end what they held.
  for (auto& s : pointers_)
    if (!s.seen && (s.press || s.drag)) {
      PointerEvent ev;
      ev.pointerId = s.id;
      ev.position = ev.pressPosition = s.pressPosition;
      finishPointer(s, ev, false);
    }
  std::erase_if(pointers_, [](const PointerState& s) { return !s.seen; });
}

void UiSystem::beginFrame() {
  if (window_) {
    window_->refreshSize();
    Screen::setSize(window_->width(), window_->height(), window_->pixelRatio());
  }
  releases_.clear();
  layout();
  dispatchPointers();
  // Hotkeys click their buttons (Escape on a pause button, Return on a confirm); not while a
  // text field takes the keys.
  if (Input::textInputActive()) return;
  firedHotkeys_.clear();
  for (const Node& n : nodes_)
    for (auto& c : n.entity->components())
      if (auto* b = kindsOf(c.get()).button ? static_cast<Button*>(c.get()) : nullptr;
          b && !b->hotkey.empty() && Input::getKeyDown(b->hotkey) && b->isInteractable()) {
        firedHotkeys_.push_back(Input::normaliseKeyName(b->hotkey));
        b->press();
      }
  // A panel opened from the keyboard shows where the keys are.
  if (!firedHotkeys_.empty()) focusShown_ = true;
  // The hotkeys may have opened or closed panels.
  if (!firedHotkeys_.empty()) layout();
  navigate();
}

// ---------------------------------------------------------------- keyboard and pad focus

Selectable* UiSystem::focusedWidget() const { return dynamic_cast<Selectable*>(focus_.get()); }

void UiSystem::setFocus(Selectable* s) {
  Selectable* old = focusedWidget();
  if (old && old != s) old->setFocused(false);
  focus_ = s;
  if (s) s->setFocused(focusShown_);
}

namespace {
bool isUnder(const Entity* e, const Entity* root) {
  for (; e; e = e->parent())
    if (e == root) return true;
  return false;
}
vec2 centreOf(vec4 r) { return vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f); }
// How far apart two spans are (0 when they overlap).
float gap(float a0, float a1, float b0, float b1) { return std::max(0.0f, std::max(a0, b0) - std::min(a1, b1)); }
}  // namespace

void UiSystem::navigate() {
  // A pointer at work hides the highlight; a key or pad button brings it back.
  for (const Pointer& p : Input::pointers())
    if (p.pressedThisFrame || p.delta != vec2(0)) focusShown_ = false;
  if (Selectable* f = focusedWidget()) f->setFocused(focusShown_);

  // The topmost group shown takes the keys (layout noted it).
  const size_t groupAt = topGroup_ < 0 ? 0 : size_t(topGroup_);
  Entity* groupEntity = topGroup_ < 0 ? nullptr : nodes_[groupAt].entity;
  if (groupEntity != focusGroup_.get()) {
    focusGroup_ = groupEntity;
    setFocus(nullptr);
    focusRectKnown_ = false;
  }
  vec2 dir = stickDirection();
  if (!groupEntity) return;
  auto* group = groupEntity->getComponent<FocusGroup>();
  if (group->suspended) return;

  collectCandidates(groupAt, groupEntity);
  const Candidate* cur = currentFocus(*group);
  if (cur) focusRect_ = cur->rect, focusRectKnown_ = true;

  auto keyDown = [&](const char* name) {
    return Input::getKeyDown(name) &&
           std::find(firedHotkeys_.begin(), firedHotkeys_.end(), Input::normaliseKeyName(name)) == firedHotkeys_.end();
  };
  if (keyDown("Up") || Input::gamepadButtonDown(GamepadButton::DpadUp)) dir = vec2(0, -1);
  if (keyDown("Down") || Input::gamepadButtonDown(GamepadButton::DpadDown)) dir = vec2(0, 1);
  if (keyDown("Left") || Input::gamepadButtonDown(GamepadButton::DpadLeft)) dir = vec2(-1, 0);
  if (keyDown("Right") || Input::gamepadButtonDown(GamepadButton::DpadRight)) dir = vec2(1, 0);
  const bool confirm = keyDown("Return") || keyDown("Keypad Enter") || Input::gamepadButtonDown(GamepadButton::A);
  const bool back = Input::gamepadButtonDown(GamepadButton::B);
  if (dir == vec2(0) && !confirm && !back) return;

  if (back) {
    pressBack(groupAt, groupEntity);
    return;
  }
  // The first key only shows where the focus is: nothing is pressed or moved unseen.
  if (!focusShown_) {
    focusShown_ = true;
    if (cur) {
      setFocus(cur->widget);
      scrollIntoView(*cur->widget);
    }
    return;
  }
  if (!cur) return;
  if (confirm) {
    activate(*cur->widget);
    return;
  }
  if (stepSlider(*cur->widget, dir)) return;
  moveFocus(*cur, dir);
}

// The stick counts once per push, like a d-pad press.
vec2 UiSystem::stickDirection() {
  static const vec2 kStickDir[4] = {vec2(0, -1), vec2(0, 1), vec2(-1, 0), vec2(1, 0)};
  vec2 dir(0);
  if (!Input::gamepadConnected()) return dir;
  const float x = Input::gamepadAxis(GamepadAxis::LeftX), y = Input::gamepadAxis(GamepadAxis::LeftY);
  const bool held[4] = {y > 0.35f, y < -0.35f, x < -0.35f, x > 0.35f};  // stick y is up
  for (int i = 0; i < 4; ++i) {
    if (held[i] && !stickHeld_[i]) dir = kStickDir[i];
    stickHeld_[i] = held[i];
  }
  return dir;
}

// The group's buttons, toggles and sliders that can take the focus, with where they are.
void UiSystem::collectCandidates(size_t groupAt, Entity* groupEntity) {
  candidates_.clear();
  for (size_t i = groupAt + 1; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (!isUnder(n.entity, groupEntity)) break;  // the group's subtree ends here
    if (n.alpha <= 0.01f) continue;
    for (auto& c : n.entity->components()) {
      const UiKinds k = kindsOf(c.get());
      if (!(k.button || k.toggle || k.slider)) continue;
      auto* sel = static_cast<Selectable*>(c.get());
      if (sel->navigable && sel->isInteractable()) candidates_.push_back({sel, n.rt->screenRect()});
    }
  }
}

// The focused candidate; a successor when it went away, else the group's first choice.
const UiSystem::Candidate* UiSystem::currentFocus(const FocusGroup& group) {
  auto find = [&](const Component* w) -> const Candidate* {
    for (const Candidate& c : candidates_)
      if (c.widget == w) return &c;
    return nullptr;
  };
  const Candidate* cur = find(focus_.get());
  if (!cur && focusRectKnown_) {
    // The focused widget went away (BUY in place of the play button): the nearest one takes over.
    float bestD = 0;
    for (const Candidate& c : candidates_)
      if (const float d = glm::length(centreOf(c.rect) - centreOf(focusRect_)); !cur || d < bestD) cur = &c, bestD = d;
    setFocus(cur ? cur->widget : nullptr);
  }
  if (!cur) {
    cur = find(group.firstSelected.get());
    if (!cur && !candidates_.empty()) cur = &candidates_.front();
    setFocus(cur ? cur->widget : nullptr);
    if (cur && focusShown_) scrollIntoView(*cur->widget);
  }
  return cur;
}

// Pad B is the panel's Escape: its back or close button, if it has one.
void UiSystem::pressBack(size_t groupAt, Entity* groupEntity) {
  focusShown_ = true;
  for (size_t i = groupAt; i < nodes_.size() && isUnder(nodes_[i].entity, groupEntity); ++i)
    if (auto* b = nodes_[i].entity->getComponent<Button>();
        b && b->isInteractable() && !b->hotkey.empty() && Input::normaliseKeyName(b->hotkey) == "escape") {
      b->press();
      return;
    }
}

void UiSystem::activate(Selectable& w) {
  if (auto* b = dynamic_cast<Button*>(&w)) b->press();
  else if (auto* t = dynamic_cast<Toggle*>(&w)) t->setIsOn(!t->isOn());
}

// A slider takes the arrows along its track (true when it did); the others move the focus.
bool UiSystem::stepSlider(Selectable& w, vec2 dir) {
  auto* sl = dynamic_cast<Slider*>(&w);
  if (!sl) return false;
  const bool alongX = sl->direction == Direction::LeftToRight || sl->direction == Direction::RightToLeft;
  const float d = alongX ? dir.x : -dir.y;
  if (d == 0) return false;
  const bool rev = sl->direction == Direction::RightToLeft || sl->direction == Direction::TopToBottom;
  const float step = sl->wholeNumbers ? 1.0f : (sl->maxValue - sl->minValue) * 0.1f;
  sl->setValue(sl->value() + (rev ? -d : d) * step);
  return true;
}

// To the nearest candidate in that direction: distance along it, overlap across it counted
// against a candidate that is out of line.
void UiSystem::moveFocus(const Candidate& cur, vec2 dir) {
  const vec2 from = centreOf(cur.rect);
  const Candidate* best = nullptr;
  float bestScore = 0;
  for (const Candidate& c : candidates_) {
    if (&c == &cur) continue;
    const vec2 d = centreOf(c.rect) - from;
    const float along = glm::dot(d, dir);
    if (along <= 1.0f) continue;
    const bool horizontal = dir.x != 0;
    const float across = horizontal ? gap(cur.rect.y, cur.rect.y + cur.rect.w, c.rect.y, c.rect.y + c.rect.w)
                                    : gap(cur.rect.x, cur.rect.x + cur.rect.z, c.rect.x, c.rect.x + c.rect.z);
    const float offset = std::abs(horizontal ? d.y : d.x);
    const float score = along + 2.0f * across + 0.1f * offset;
    if (!best || score < bestScore) best = &c, bestScore = score;
  }
  if (!best) return;
  setFocus(best->widget);
  scrollIntoView(*best->widget);
}

// A widget reached by the keys inside a scroll view is scrolled into sight, with room to spare
// so a list that snaps to its cards keeps it in view.
void UiSystem::scrollIntoView(Selectable& s) {
  ScrollRect* sr = nullptr;
  for (Entity* e = s.entity().parent(); e && !sr; e = e->parent()) sr = e->getComponent<ScrollRect>();
  if (!sr || !sr->content) return;
  auto* wr = s.getComponent<RectTransform>();
  RectTransform* view = sr->viewport ? sr->viewport.get() : sr->getComponent<RectTransform>();
  if (!wr || !view || !isUnder(&s.entity(), &sr->content->entity())) return;
  const vec4 w = wr->screenRect(), v = view->screenRect(), c = sr->content->screenRect();
  vec2 pos = sr->normalizedPosition();
  auto fit = [](float w0, float w1, float v0, float v1, float room, float spare) {
    const float m = std::min(spare, std::max(0.0f, (v1 - v0 - (w1 - w0)) * 0.5f));
    if (w0 < v0 + m) return (w0 - (v0 + m)) / room;
    if (w1 > v1 - m) return (w1 - (v1 - m)) / room;
    return 0.0f;
  };
  if (sr->horizontal && c.z > v.z) pos.x = std::clamp(pos.x + fit(w.x, w.x + w.z, v.x, v.x + v.z, c.z - v.z, w.z * 0.45f), 0.0f, 1.0f);
  // Vertical positions run from the bottom (0) to the top (1); GUI y runs down.
  if (sr->vertical && c.w > v.w) pos.y = std::clamp(pos.y - fit(w.y, w.y + w.w, v.y, v.y + v.w, c.w - v.w, w.w * 0.45f), 0.0f, 1.0f);
  sr->stopMovement();
  sr->setNormalizedPosition(pos);
  // A list driven through its scrollbars (a snapping level slider) reads them, not the view.
  if (Scrollbar* b = sr->horizontalScrollbar.get(); b && sr->horizontal) b->setValue(pos.x);
  if (Scrollbar* b = sr->verticalScrollbar.get(); b && sr->vertical) b->setValue(pos.y);
}

void UiSystem::paintFocus(const Node& n) {
  const vec4 r = n.rt->screenRect();
  const float grow = 4.0f * n.scale;
  const vec4 ring(r.x - grow, r.y - grow, r.z + 2 * grow, r.w + 2 * grow);
  BoxStyle st;
  st.color = Color(0, 0, 0, 0);
  st.outlineWidth = 3.0f * n.scale;
  st.outlineColor = Color(1.0f, 0.86f, 0.45f, n.alpha);
  const auto* img = n.entity->getComponent<Image>();
  st.cornerRadius = (img ? img->cornerRadius : 8.0f) * n.scale + grow;
  painter_.box(ring, st);
  if (DrawRecord* rec = painter_.record(DrawRecord::Kind::Box, ring)) {
    rec->color = st.outlineColor;
    rec->source = n.entity;
    rec->text = "focus";
  }
}

// ---------------------------------------------------------------- painting

void UiSystem::paint() {
  const float dt = world_.time().unscaledDeltaTime;
  for (const Node& n : nodes_) {
    if (n.entity->isBeingDestroyed()) continue;
    for (auto& c : n.entity->components())
      if (auto* s = kindsOf(c.get()).selectable ? static_cast<Selectable*>(c.get()) : nullptr; s && s->enabled())
        s->updateTint(dt);
    const bool clipped = n.clip.z >= 0;
    if (clipped) painter_.pushClip(n.clip);
    PaintContext ctx{n.rt, n.alpha, n.scale, n.entity};
    for (auto& c : n.entity->components())
      if (auto* g = kindsOf(c.get()).graphic ? static_cast<Graphic*>(c.get()) : nullptr; g && g->enabled())
        g->paint(painter_, ctx);
    if (focusShown_ && focus_ && &focus_->entity() == n.entity) paintFocus(n);
    if (clipped) painter_.popClip();
  }
}

void UiSystem::render() {
  const int w = Screen::width(), h = Screen::height();
  const bool down[3] = {Input::getMouseButton(MouseButton::Left), Input::getMouseButton(MouseButton::Right),
                        Input::getMouseButton(MouseButton::Middle)};
  // Without a mouse the position lies far off screen, where it touches nothing.
  const vec2 mouse = Input::mousePresent() ? Input::mouseGuiPosition() : vec2(-1e6f);
  painter_.beginFrame(w, h, world_.time().unscaledDeltaTime, mouse, down, Input::mouseScrollDelta());
  // With no background set, what is already in the framebuffer stays beneath the widgets.
  if (background_ && painter_.gpu()) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(background_->r, background_->g, background_->b, background_->a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Game code may have moved or created widgets since beginFrame, so the nodes are rebuilt before
  // painting.
  layout();
  paint();
  // Runs after paint, so its drawing lands on top of the widgets. It borrows the storage of
  // releases_, which must stay unchanged until endGuiPass.
  detail::beginGuiPass(&painter_, releases_.data(), int(releases_.size()), mouse, down[0]);
  world_.runGuiPass();
  detail::endGuiPass();
  releases_.clear();
  painter_.endFrame();
}

iw::Image UiSystem::captureScreen() const {
  iw::Image img;
  // Without a GPU the image comes back as constructed, with no pixels read.
  if (!painter_.gpu()) return img;
  img.width = Screen::width();
  img.height = Screen::height();
  img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Rows are written without padding, matching the buffer of width x height x 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts rows from the lower edge, so the bottom row of the screen comes first in the
  // image.
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  return img;
}

}  // namespace iw::ui
