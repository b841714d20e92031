#include "platform/ui/UiSystem.h"

#include <GLES3/gl3.h>

#include <algorithm>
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
#include "platform/ui/Widgets.h"

namespace iw::ui {

namespace {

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
       graphic = false, button = false;
};

UiKinds kindsOf(Component* c) {
  static std::vector<std::pair<const std::type_info*, UiKinds>> cache;
  const std::type_info* t = &typeid(*c);
  for (const auto& [k, v] : cache)
    if (k == t) return v;
  UiKinds v;
  v.rect = dynamic_cast<RectTransform*>(c) != nullptr;
  v.selectable = dynamic_cast<Selectable*>(c) != nullptr;
  v.slider = dynamic_cast<Slider*>(c) != nullptr;
  v.scrollbar = dynamic_cast<Scrollbar*>(c) != nullptr;
  v.mask = dynamic_cast<RectMask2D*>(c) != nullptr;
  v.group = dynamic_cast<CanvasGroup*>(c) != nullptr;
  v.graphic = dynamic_cast<Graphic*>(c) != nullptr;
  v.button = dynamic_cast<Button*>(c) != nullptr;
  cache.emplace_back(t, v);
  return v;
}

bool hasCanvasGroup(const Entity& e) {
  for (auto& c : e.components())
    if (kindsOf(c.get()).group) return true;
  return false;
}

}  // namespace

UiSystem::UiSystem(World& world, Window* window) : world_(world), window_(window) {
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
  bool masks = false;
  for (auto& c : e.components()) {
    Component* k = c.get();
    const UiKinds kind = kindsOf(k);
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
    nodes_.push_back({&e, rt, clip, alpha, raycast, scale});
    if (masks) clip = intersect(clip, rt->screenRect());
  }
  (void)parentRt;
  for (size_t i = 0; i < e.childCount(); ++i)
    walk(*e.child(i), rt ? rt : parentRt, rect, toScreen, scale, clip, alpha, interactable, raycast);
}

void UiSystem::layout() {
  nodes_.clear();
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
    nodes_.push_back({&e, rt, vec4(0, 0, -1, -1), alpha, raycast, scale});
    for (size_t i = 0; i < e.childCount(); ++i)
      walk(*e.child(i), rt, rt->rect(), rt->toScreen(), scale, vec4(0, 0, -1, -1), alpha, interactable, raycast);
  }
}

// ---------------------------------------------------------------- hit-testing

const UiSystem::Node* UiSystem::hitNode(vec2 gui) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    const Node& n = *it;
    if (!n.raycast || !inside(n.clip, gui)) continue;
    for (auto& c : n.entity->components()) {
      if (!kindsOf(c.get()).graphic) continue;
      auto* g = static_cast<Graphic*>(c.get());
      if (g->enabled() && g->raycastTarget && n.rt->containsScreenPoint(gui)) return &n;
    }
  }
  return nullptr;
}

Entity* UiSystem::raycast(vec2 gui) {
  layout();
  const Node* n = hitNode(gui);
  return n ? n->entity : nullptr;
}

// ---------------------------------------------------------------- pointer events

void UiSystem::finishPointer(PointerState& s, const PointerEvent& ev, bool released) {
  CurrentEvent cur(&ev);
  Component* press = s.press.get();
  if (auto* t = dynamic_cast<PointerTarget*>(press)) {
    // Delivered even if the widget was hidden meanwhile, so nothing stays held.
    t->pointerUp();
    if (released && s.clickEligible) {
      const Node* hit = hitNode(ev.position);
      PointerTarget* under = hit ? handlerUp<PointerTarget>(hit->entity) : nullptr;
      if (under == t && t->pointerInteractable()) t->pointerClick();
    }
  }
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
  for (const Node& n : nodes_)
    for (auto& c : n.entity->components())
      if (auto* b = kindsOf(c.get()).button ? static_cast<Button*>(c.get()) : nullptr;
          b && !b->hotkey.empty() && Input::getKeyDown(b->hotkey) && b->isInteractable())
        b->press();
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
    if (clipped) painter_.popClip();
  }
}

void UiSystem::render() {
  const int w = Screen::width(), h = Screen::height();
  const bool down[3] = {Input::getMouseButton(MouseButton::Left), Input::getMouseButton(MouseButton::Right),
                        Input::getMouseButton(MouseButton::Middle)};
  const vec2 mouse = Input::mousePresent() ? Input::mouseGuiPosition() : vec2(-1e6f);
  painter_.beginFrame(w, h, world_.time().unscaledDeltaTime, mouse, down, Input::mouseScrollDelta());
  if (background_ && painter_.gpu()) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(background_->r, background_->g, background_->b, background_->a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  layout();
  paint();
  detail::beginGuiPass(&painter_, releases_.data(), int(releases_.size()), mouse, down[0]);
  world_.runGuiPass();
  detail::endGuiPass();
  releases_.clear();
  painter_.endFrame();
}

iw::Image UiSystem::captureScreen() const {
  iw::Image img;
  if (!painter_.gpu()) return img;
  img.width = Screen::width();
  img.height = Screen::height();
  img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  return img;
}

}  // namespace iw::ui
