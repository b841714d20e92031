/*
 * Turns anchors, pivot and size into a rectangle in local units plus a matrix to GUI pixels.
 * layoutAsCanvas seeds the root and layoutIn derives a child from its parent's rectangle and
 * matrix, so a parent has to be laid out before its children. Hit tests and screen bounds read the
 * stored results and follow changed anchors only after the next layout.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Entity.h"

namespace iw::ui {

// With a parent that starts at x = -100 and is 200 wide, anchors 0 to 1 and pivot 0.5, the
// reference is -100 + 200 * 0.5 = 0.
vec2 RectTransform::anchorReference(vec4 pr) const {
  const vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
  return vec2(pr.x, pr.y) + vec2(pr.z, pr.w) * a;
}

// A parent 200 wide with anchors 0.25 to 0.75 already gives 100, so asking for 150 stores a
// sizeDelta of 50.
void RectTransform::setSizeWithCurrentAnchors(vec2 size) {
  sizeDelta = size - vec2(parentRect_.z, parentRect_.w) * (anchorMax - anchorMin);
}

vec2 RectTransform::localPosition() const { return anchorReference(parentRect_) + anchoredPosition; }

void RectTransform::setLocalPosition(vec2 p) { anchoredPosition = p - anchorReference(parentRect_); }

void RectTransform::layoutAsCanvas(vec2 screen, float s, vec2 origin) {
  scale_ = s > 0 ? s : 1;
  const vec2 size = screen / scale_;
  sizeDelta = size;
  anchorMin = anchorMax = pivot = vec2(0.5f);
  anchoredPosition = vec2(0);
  rect_ = vec4(-size * 0.5f, size);
  parentRect_ = rect_;
  // Canvas units (y up, origin at the centre) to GUI pixels (y down, origin top-left).
  toScreen_ = mat3(vec3(scale_, 0, 0), vec3(0, -scale_, 0), vec3(origin.x + screen.x * 0.5f, origin.y + screen.y * 0.5f, 1));
  rotated_ = false;
  laidOut_ = true;
}

void RectTransform::layoutIn(vec4 pr, const mat3& parentToScreen, float s) {
  parentRect_ = pr;
  scale_ = s;
  const vec2 size = vec2(pr.z, pr.w) * (anchorMax - anchorMin) + sizeDelta;
  rect_ = vec4(-pivot * size, size);

  Entity& e = entity();
  const vec3 lp = e.localPosition();
  // Code moved the entity since the last layout: the entity's position wins.
  if (wrote_ && (lp.x != written_.x || lp.y != written_.y)) setLocalPosition(vec2(lp));
  const vec2 pos = localPosition();
  // On the first layout the anchors win over the entity's own position. z is kept, since the
  // layout only rules x and y.
  if (!wrote_ || pos.x != lp.x || pos.y != lp.y) e.setLocalPosition(vec3(pos, lp.z));
  written_ = pos;
  wrote_ = true;

  // The local rotation seen from the front: its x/y block, times the local scale.
  const mat3 r = glm::mat3_cast(e.localRotation());
  const vec3 sc = e.localScale();
  // Dropping z is what foreshortens: a 60 degree turn about y leaves an x axis of length 0.5.
  const vec2 ax = vec2(r[0]) * sc.x;
  const vec2 ay = vec2(r[1]) * sc.y;
  const mat3 local(vec3(ax, 0), vec3(ay, 0), vec3(pos, 1));
  toScreen_ = parentToScreen * local;
  // Upright widgets have a negative y scale here because GUI y runs down, so a positive one means
  // flipped.
  rotated_ = std::abs(toScreen_[0][1]) > 1e-5f || std::abs(toScreen_[1][0]) > 1e-5f || toScreen_[0][0] < 0 ||
             toScreen_[1][1] > 0;
  laidOut_ = true;
}

vec2 RectTransform::localToScreen(vec2 l) const { return vec2(toScreen_ * vec3(l, 1)); }

vec2 RectTransform::screenToLocal(vec2 s) const {
  const float det = glm::determinant(glm::mat2(toScreen_));
  if (std::abs(det) < 1e-12f) return vec2(1e30f);  // scaled to nothing: hit by nothing
  return vec2(glm::inverse(toScreen_) * vec3(s, 1));
}

vec4 RectTransform::screenRect() const {
  const vec2 c[4] = {localToScreen({rect_.x, rect_.y}), localToScreen({rect_.x + rect_.z, rect_.y}),
                     localToScreen({rect_.x, rect_.y + rect_.w}), localToScreen({rect_.x + rect_.z, rect_.y + rect_.w})};
  vec2 lo = c[0], hi = c[0];
  for (auto& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return vec4(lo, hi - lo);
}

bool RectTransform::containsScreenPoint(vec2 s) const {
  // Before the first layout rect_ is all zero and toScreen_ the identity, so the point (0, 0)
  // would count as a hit.
  if (!laidOut_) return false;
  const vec2 l = screenToLocal(s);
  return l.x >= rect_.x && l.x <= rect_.x + rect_.z && l.y >= rect_.y && l.y <= rect_.y + rect_.w;
}

void RectTransform::describe() {
  TypeBuilder<RectTransform>::component("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .computed("rect", [](RectTransform& r) { return r.rect(); })
      .computed("size", [](RectTransform& r) { return r.size(); })
      .computed("screenRect", [](RectTransform& r) { return r.screenRect(); })
      .op("setSizeWithCurrentAnchors", &RectTransform::setSizeWithCurrentAnchors);
}

}  // namespace iw::ui
