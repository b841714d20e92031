/*
 * Scrolls a content rectangle under a view by changing its anchoredPosition. The drag and wheel
 * handlers move it at once and set or clear velocity; lateUpdate then follows the scrollbars,
 * springs the content back or lets it coast, writes the result to the scrollbars and reports
 * changes. The limits come from bounds and offsetToFit, which work in the view's local units.
 * Until both rectangles are laid out, bounds fails, and limits and scrollbars are left alone.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace iw::ui {

namespace {
constexpr float kWheelStep = 40;  // canvas units per wheel step

// The stretch grows ever more slowly and stays below viewSize: 50 units past the edge of a view of
// 100 give (1 - 1 / 1.275) * 100, about 21.6. The sign is kept.
float rubber(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  const float a = std::abs(overStretch);
  return (1 - 1 / (a * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return getComponent<RectTransform>();
}

// On false, c and v are not set, so callers must not read them.
bool ScrollRect::bounds(vec4& c, vec4& v) const {
  RectTransform* ct = content.get();
  RectTransform* vt = view();
  if (!ct || !vt || !ct->laidOut() || !vt->laidOut()) return false;
  const vec4 vr = vt->rect();
  v = vec4(vr.x, vr.y, vr.x + vr.z, vr.y + vr.w);
  const vec4 cr = ct->rect();
  Entity* parent = ct->entity().parent();
  if (parent == &vt->entity()) {
    // The usual set-up: computed from the current anchored position, so moves made earlier
    // this frame count before the next layout.
    const vec2 p = ct->localPosition();
    const vec3 s = ct->entity().localScale();
    c = vec4(p.x + cr.x * s.x, p.y + cr.y * s.y, p.x + (cr.x + cr.z) * s.x, p.y + (cr.y + cr.w) * s.y);
    // A negative scale swaps the edges, and the callers count on min before max.
    if (c.x > c.z) std::swap(c.x, c.z);
    if (c.y > c.w) std::swap(c.y, c.w);
    return true;
  }
  const vec2 corners[4] = {{cr.x, cr.y}, {cr.x + cr.z, cr.y}, {cr.x, cr.y + cr.w}, {cr.x + cr.z, cr.y + cr.w}};
  vec2 lo(1e30f), hi(-1e30f);
  for (auto& k : corners) {
    const vec2 q = vt->screenToLocal(ct->localToScreen(k));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  c = vec4(lo, hi);
  return true;
}

vec2 ScrollRect::offsetToFit(const vec4& c, const vec4& v) const {
  vec2 off(0);
  for (int ax = 0; ax < 2; ++ax) {
    if ((ax == 0 && !horizontal) || (ax == 1 && !vertical)) continue;
    const float cmin = c[ax], cmax = c[ax + 2], vmin = v[ax], vmax = v[ax + 2];
    // Content that fits may rest anywhere inside the view; larger content must leave no gap. With
    // a view of 0 to 100, content at 20 to 320 gets -20, and content at -250 to 50 gets +50.
    if (cmax - cmin <= vmax - vmin) {
      if (cmin < vmin) off[ax] = vmin - cmin;
      else if (cmax > vmax) off[ax] = vmax - cmax;
    } else {
      if (cmin > vmin) off[ax] = vmin - cmin;
      else if (cmax < vmax) off[ax] = vmax - cmax;
    }
  }
  return off;
}

void ScrollRect::moveContent(vec2 d) {
  if (RectTransform* ct = content.get()) ct->anchoredPosition += d;
}

vec2 ScrollRect::normalizedPosition() const {
  vec4 c, v;
  if (!bounds(c, v)) return vec2(0);
  vec2 n(0);
  for (int ax = 0; ax < 2; ++ax) {
    const float hidden = (c[ax + 2] - c[ax]) - (v[ax + 2] - v[ax]);
    // Content of 300 in a view of 100 hides 200; with its left edge 50 before the view's, the
    // result is 0.25. Elastic overshoot gives values outside 0 to 1, and content that fits gives
    // 0.
    n[ax] = hidden > 1e-4f ? (v[ax] - c[ax]) / hidden : 0.0f;
  }
  return n;
}

void ScrollRect::setNormalizedPosition(vec2 n) {
  vec4 c, v;
  if (!bounds(c, v)) return;
  vec2 d(0);
  for (int ax = 0; ax < 2; ++ax) {
    const float hidden = (c[ax + 2] - c[ax]) - (v[ax + 2] - v[ax]);
    if (hidden <= 1e-4f) continue;
    // n is not clamped, but a NaN must not reach anchoredPosition, where every later move would
    // keep it NaN.
    const float t = std::isnan(n[ax]) ? 0.0f : n[ax];
    d[ax] = (v[ax] - t * hidden) - c[ax];
  }
  moveContent(d);
  velocity = vec2(0);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) { setNormalizedPosition(vec2(x, normalizedPosition().y)); }
void ScrollRect::setVerticalNormalizedPosition(float y) { setNormalizedPosition(vec2(normalizedPosition().x, y)); }

void ScrollRect::setHorizontalScrollbar(Scrollbar* s) {
  if (horizontalScrollbar.get() == s) return;
  horizontalScrollbar = s;
  // -1 means nothing written yet, so lateUpdate does not jump to the new bar's value before
  // syncScrollbars has set it.
  lastH_ = -1;
}

void ScrollRect::setVerticalScrollbar(Scrollbar* s) {
  if (verticalScrollbar.get() == s) return;
  verticalScrollbar = s;
  lastV_ = -1;
}

void ScrollRect::beginDrag(const PointerEvent& e) {
  RectTransform* vt = view();
  if (!isActiveAndEnabled() || !content || !vt) return;
  dragging_ = true;
  velocity = vec2(0);
  dragStartContent_ = content->anchoredPosition;
  dragStartPointer_ = vt->screenToLocal(e.pressPosition);  // follow the finger from where it went down
}

void ScrollRect::drag(const PointerEvent& e) {
  RectTransform* vt = view();
  if (!dragging_ || !content || !vt) return;
  vec2 d = vt->screenToLocal(e.position) - dragStartPointer_;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  const vec2 before = content->anchoredPosition;
  // Measured from the start of the drag, so the limits applied below do not pile up from one frame
  // to the next.
  content->anchoredPosition = dragStartContent_ + d;
  vec4 c, v;
  if (movementType != MovementType::Unrestricted && bounds(c, v)) {
    const vec2 off = offsetToFit(c, v);
    for (int ax = 0; ax < 2; ++ax) {
      if (off[ax] == 0) continue;
      if (movementType == MovementType::Clamped) content->anchoredPosition[ax] += off[ax];
      else content->anchoredPosition[ax] += off[ax] - rubber(off[ax], v[ax + 2] - v[ax]);
    }
  }
  const float dt = world().time().unscaledDeltaTime;
  if (dt > 0) {
    const vec2 now = (content->anchoredPosition - before) / dt;
    // Smooths the speed: a frame of 0.02 s blends in a fifth of the new speed, so one jerky frame
    // does not decide the coasting after release.
    velocity = velocity + (now - velocity) * std::min(1.0f, dt * 10);
  }
}

// velocity is left as it is, because lateUpdate uses it to coast.
void ScrollRect::endDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::scroll(const PointerEvent& e) {
  if (!isActiveAndEnabled() || !content) return;
  vec2 d = e.scrollDelta;
  vec2 move(0);
  if (vertical) move.y = -d.y;
  // With only horizontal scrolling an ordinary wheel has to work too, so the larger of the two
  // wheel directions counts: one step away from the player moves the content 40 to the right at
  // sensitivity 1.
  if (horizontal) move.x = vertical ? -d.x : (std::abs(d.x) > std::abs(d.y) ? -d.x : d.y);
  moveContent(move * kWheelStep * scrollSensitivity);
  velocity = vec2(0);
  vec4 c, v;
  if (movementType == MovementType::Clamped && bounds(c, v)) moveContent(offsetToFit(c, v));
}

void ScrollRect::syncScrollbars() {
  vec4 c, v;
  if (!bounds(c, v)) return;
  const vec2 n = normalizedPosition();
  auto share = [&](int ax) {
    const float cs = c[ax + 2] - c[ax], vs = v[ax + 2] - v[ax];
    return cs > 1e-4f ? std::clamp(vs / cs, 0.0f, 1.0f) : 1.0f;
  };
  if (Scrollbar* h = horizontalScrollbar.get()) {
    h->setSize(share(0));
    h->setValueWithoutNotify(n.x);
    // Read back instead of storing n.x, so a bar that keeps a slightly different value does not
    // look moved by the player next frame.
    lastH_ = h->value();
  }
  if (Scrollbar* s = verticalScrollbar.get()) {
    s->setSize(share(1));
    s->setValueWithoutNotify(n.y);
    lastV_ = s->value();
  }
}

void ScrollRect::notify() {
  const vec2 n = normalizedPosition();
  if (lastNotified_.x < 0) {
    lastNotified_ = n;
    return;
  }
  if (std::abs(n.x - lastNotified_.x) < 1e-5f && std::abs(n.y - lastNotified_.y) < 1e-5f) return;
  lastNotified_ = n;
  const Json j = Json::array({n.x, n.y});
  invokeBindings(onValueChanged, entityPtr(), &j);
  valueChanged.invoke(n);
}

void ScrollRect::lateUpdate() {
  if (!content) return;
  const float dt = world().time().unscaledDeltaTime;
  // A scrollbar moved by code or by the player since the last frame: follow it.
  if (Scrollbar* h = horizontalScrollbar.get(); h && lastH_ >= 0 && h->value() != lastH_) {
    setHorizontalNormalizedPosition(h->value());
  }
  if (Scrollbar* s = verticalScrollbar.get(); s && lastV_ >= 0 && s->value() != lastV_) {
    setVerticalNormalizedPosition(s->value());
  }
  vec4 c, v;
  if (!dragging_ && bounds(c, v)) {
    const vec2 off = movementType == MovementType::Unrestricted ? vec2(0) : offsetToFit(c, v);
    vec2 move(0);
    for (int ax = 0; ax < 2; ++ax) {
      // At 0.02 s a frame and elasticity 0.1, springing back covers a fifth of the remaining
      // distance per frame. Below half a unit it snaps, as it would otherwise only creep towards
      // the edge.
      if (off[ax] != 0) {
        move[ax] = movementType == MovementType::Clamped ? off[ax]
                 : std::abs(off[ax]) < 0.5f              ? off[ax]
                                                         : off[ax] * std::min(1.0f, dt / std::max(elasticity, 1e-3f));
        velocity[ax] = 0;
      } else if (inertia && velocity[ax] != 0) {
        // Raising to dt makes the slowdown independent of the frame rate: at 0.135, half a second
        // leaves about 0.37 of the speed.
        velocity[ax] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (std::abs(velocity[ax]) < 1) velocity[ax] = 0;
        move[ax] = velocity[ax] * dt;
      } else {
        velocity[ax] = 0;
      }
    }
    if (move != vec2(0)) {
      moveContent(move);
      // Coasting may have passed the edge in this step, so clamp once more against fresh bounds.
      if (movementType == MovementType::Clamped && bounds(c, v)) moveContent(offsetToFit(c, v));
    }
  }
  // Runs during drags too, and after the movement, so that lastH_ and lastV_ match where the
  // content ended up.
  syncScrollbars();
  notify();
}

void ScrollRect::describe() {
  registerEnum<MovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  TypeBuilder<ScrollRect>::component("ScrollRect")
      .field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("movementType", &ScrollRect::movementType)
      .field("elasticity", &ScrollRect::elasticity)
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate)
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .field("onValueChanged", &ScrollRect::onValueChanged)
      .computed("normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); })
      .op("normalizedPosition", &ScrollRect::setNormalizedPosition)
      .op("horizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
      .op("verticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition)
      .op("StopMovement", &ScrollRect::stopMovement);
}

}  // namespace iw::ui
