/*
 * Turns enemy positions into a few labelled arrows around the screen edge. Each GUI pass collects
 * the targets by tag, gathers the HUD boxes to avoid, lets layout merge and place the arrows, and
 * then draws them from arrows_. The boxes have to be gathered before layout, and they also go to
 * the health bars as screen fractions. The member vectors are scratch space refilled by a pass,
 * and arrows_ keeps the last result for the computed fields.
 */
#include "game/hud/EnemyArrows.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/combat/RamWarning.h"
#include "game/hud/HudPalette.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectTransform.h"
#include "game/GameTags.h"

namespace iw {

namespace {
constexpr float kPi = 3.14159265f;

// Brings an angle into (-pi, pi], so a difference taken across the wrap comes out short: -352
// degrees becomes 8.
float wrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a <= -kPi) a += 2 * kPi;
  return a;
}

// The depth test matters because a point behind the camera can also project into 0..1.
bool inView(const vec3& v) { return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; }

// The on-screen direction toward a target, GUI axes (y down), not normalised.
vec2 guiDirection(const EnemyArrows::Target& t, vec2 screen) {
  vec2 d;
  // Both branches work with y up, and the sign is flipped once at the return. The offset is scaled
  // to pixels so that the angle is right on a screen that is not square.
  if (t.viewport.z > 0) d = vec2((t.viewport.x - 0.5f) * screen.x, (t.viewport.y - 0.5f) * screen.y);
  else d = vec2(t.view.x, t.view.y);  // behind: the projection mirrors, the view axes do not
  if (glm::length(d) < 1e-4f) d = vec2(0, -1);  // dead behind: point down, "turn around"
  return vec2(d.x, -d.y);
}


// Slides a point on the inset edge out of the boxes it falls in, along that edge, to the nearer
// free side; a box that covers the whole edge leaves it where it is.
vec2 clearOf(vec2 p, vec2 lo, vec2 hi, std::span<const vec4> boxes) {
  // The half-pixel tolerance absorbs rounding in the edge position. A corner point counts as lying
  // on a horizontal edge and so slides sideways.
  const bool horizontalEdge = std::abs(p.y - lo.y) < 0.5f || std::abs(p.y - hi.y) < 0.5f;
  // A second pass is made because leaving one box can land the point in another that was already
  // checked.
  for (int pass = 0; pass < 2; ++pass)
    for (const vec4& b : boxes) {
      if (p.x < b.x || p.x > b.x + b.z || p.y < b.y || p.y > b.y + b.w) continue;
      if (horizontalEdge) {
        const float a = b.x, c = b.x + b.z;
        const bool aOk = a >= lo.x, cOk = c <= hi.x;
        // Takes the nearer end that is still within the edge. For a box from 80 to 200 and a point
        // at 100, the distances are 20 and 100, so it moves to 80; if 80 lay before lo.x it would
        // go to 200.
        if (aOk && (!cOk || p.x - a < c - p.x)) p.x = a;
        else if (cOk) p.x = c;
      } else {
        const float a = b.y, c = b.y + b.w;
        const bool aOk = a >= lo.y, cOk = c <= hi.y;
        if (aOk && (!cOk || p.y - a < c - p.y)) p.y = a;
        else if (cOk) p.y = c;
      }
    }
  return p;
}
}  // namespace

namespace {
struct ArrowItem {
  float angle, distance;
  bool warn, lit;
};
// Sized before play: steady frames neither allocate nor grow it.
std::vector<ArrowItem> g_arrowItems = [] {
  std::vector<ArrowItem> v;
  v.reserve(256);
  return v;
}();
// One buffer serves every layout call, so calls must not overlap. layout clears it first, and
// nothing carries over from an earlier call.
std::vector<ArrowItem>& arrowItems() { return g_arrowItems; }
}  // namespace

void EnemyArrows::layout(std::span<const Target> targets, vec2 screen, float margin, float mergeDegrees,
                         std::vector<Arrow>& out, std::span<const vec4> keepOut) {
  out.clear();
  // Off-screen targets as (angle, distance), sorted by angle; kept between frames.
  std::vector<ArrowItem>& items = arrowItems();
  items.clear();
  for (const Target& t : targets) {
    if (inView(t.viewport)) continue;
    const vec2 d = guiDirection(t, screen);
    items.push_back({std::atan2(d.y, d.x), t.distance, t.warn, t.lit});
  }
  if (items.empty()) return;
  // Sorting puts neighbours in direction next to each other, so the clustering below needs only
  // one walk around the circle.
  std::sort(items.begin(), items.end(), [](const ArrowItem& a, const ArrowItem& b) { return a.angle < b.angle; });

  const float merge = mergeDegrees * kPi / 180.0f;
  // Start a cluster after the widest gap, so a cluster never straddles the angle's wrap-around.
  size_t start = 0;
  float widest = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const ArrowItem& prev = items[(i + items.size() - 1) % items.size()];
    float gap = items[i].angle - prev.angle;
    // The first item's predecessor is the last one, a full turn behind. With items at -176 and 176
    // degrees, this gap is -352 + 360 = 8 and the other is 352, so the walk starts at 176 and the
    // pair stays together. A single item gets a gap of a full turn and starts at 0.
    if (i == 0) gap += 2 * kPi;
    if (gap > widest) {
      widest = gap;
      start = i;
    }
  }
  const vec2 centre = screen * 0.5f;
  // The minimum of 1 keeps the inset rectangle from collapsing or inverting when the margin
  // exceeds half the screen.
  const vec2 half = glm::max(centre - vec2(margin), vec2(1));
  auto emit = [&](float sumSin, float sumCos, int count, float nearest, bool warn, bool lit) {
    // The direction is averaged through summed sines and cosines, since a plain mean fails at the
    // wrap: 176 and -176 would average to 0 instead of 180 degrees.
    const float a = std::atan2(sumSin, sumCos);
    const vec2 u(std::cos(a), std::sin(a));
    // tx and ty are the distances along u to the vertical and horizontal edges, and the smaller
    // one is hit first. On 1280 x 720 with margin 64, half is (576, 296), so a direction of 45
    // degrees meets the bottom edge at (936, 656). The 1e9 stands for an edge that a parallel
    // direction never meets.
    const float tx = std::abs(u.x) > 1e-6f ? half.x / std::abs(u.x) : 1e9f;
    const float ty = std::abs(u.y) > 1e-6f ? half.y / std::abs(u.y) : 1e9f;
    const vec2 p = clearOf(centre + u * std::min(tx, ty), centre - half, centre + half, keepOut);
    // The angle stays as averaged even if clearOf moved the point, so the arrow still shows the
    // enemies' direction.
    out.push_back({p, a, count, nearest, warn, lit});
  };
  float s = 0, c = 0, nearest = 0, last = 0;
  int count = 0;
  bool warn = false, lit = false;
  for (size_t k = 0; k < items.size(); ++k) {
    const ArrowItem& it = items[(start + k) % items.size()];
    // The comparison is with the previous item, not the cluster's first, so clusters can chain:
    // with a limit of 12 degrees, items at 0, 10 and 20 share one arrow.
    if (count > 0 && std::abs(wrapAngle(it.angle - last)) > merge) {
      emit(s, c, count, nearest, warn, lit);
      s = c = 0;
      count = 0;
      warn = lit = false;
    }
    warn = warn || it.warn;
    lit = lit || it.lit;
    s += std::sin(it.angle);
    c += std::cos(it.angle);
    nearest = count == 0 ? it.distance : std::min(nearest, it.distance);
    last = it.angle;
    ++count;
  }
  // The loop emits a cluster only when the next one begins, so the last is still open here. The
  // early return for no items guarantees that it holds at least one.
  emit(s, c, count, nearest, warn, lit);
}

void EnemyArrows::scaleBoxes(std::span<const vec4> authored, vec2 screen, std::vector<vec4>& out) {
  // The centre of a box decides its side. On 2400 x 1080, k is 1.5, and a box at x 1100 with width
  // 160 has its centre at 1180, so it lands at 2400 - 180 * 1.5 = 2130 and ends at 2370, keeping
  // its 20 authored pixels from the right edge as 30.
  const float k = screen.y / 720.0f;
  out.clear();
  for (const vec4& b : authored) {
    // Anchored to the nearer side of a 1280 x 720 layout, as the canvas anchors the HUD boxes.
    const float x = b.x + b.z * 0.5f < 640 ? b.x * k : screen.x - (1280 - b.x) * k;
    const float y = b.y + b.w * 0.5f < 360 ? b.y * k : screen.y - (720 - b.y) * k;
    out.push_back(vec4(x, y, b.z * k, b.w * k));
  }
}

void EnemyArrows::hudBoxes(vec2 screen, std::vector<vec4>& out) const {
  scaleBoxes(KeepOut, screen, out);
  for (const Ref<Entity>& r : KeepOutPanels)
    if (const Entity* e = r.get(); e && e->activeInHierarchy())
      if (const auto* rt = e->getComponent<ui::RectTransform>()) out.push_back(rt->screenRect());
}

bool EnemyArrows::overlaps(vec4 r, std::span<const vec4> boxes) {
  // The comparisons are strict, so rectangles that merely share an edge do not overlap.
  for (const vec4& b : boxes)
    if (r.x < b.x + b.z && b.x < r.x + r.z && r.y < b.y + b.w && b.y < r.y + r.w) return true;
  return false;
}

std::string EnemyArrows::label(const Arrow& a) {
  std::string s = std::to_string(int32_t(std::lround(std::max(0.0f, a.distance)))) + " m";
  if (a.count > 1) s += " \u00d7" + std::to_string(a.count);
  return s;
}

Color EnemyArrows::colour() const {
  const HudPalette& pal = HudPalette::current();
  // Only the hue comes from the palette; the authored alpha applies either way.
  return pal.colourBlind ? Color(pal.enemy.r, pal.enemy.g, pal.enemy.b, ArrowColor.a) : ArrowColor;
}

// The keep-out boxes are set through a static call and would otherwise outlast this component.
void EnemyArrows::onDestroy() { HealthBar::setScreenKeepOut({}); }

void EnemyArrows::onGui() {
  // Clearing comes before the early returns, so arrows() is empty while time is stopped or no
  // camera exists.
  arrows_.clear();
  if (world().time().timeScale <= 0) return;  // a panel is up
  Camera* cam = Camera::main();
  if (!cam) return;
  const Entity* player = world().findWithTag(tags::Player);
  const vec3 from = player ? player->position() : cam->entity().position();
  const mat4 toView = cam->worldToCameraMatrix();

  if (!cueLooked_) {
    cue_ = world().findComponent<RamWarning>();  // one per level scene, there from the start
    // The flag is set whether or not a cue was found, so a scene without one is not searched again
    // on every pass.
    cueLooked_ = true;
  }
  const RamWarning* cue = cue_.get();
  world().findAllWithTag(TargetTag, found_);
  targets_.clear();
  for (Entity* e : found_) {
    if (e->isBeingDestroyed()) continue;
    const vec3 p = e->position();
    Target t{cam->worldToViewportPoint(p), vec3(toView * vec4(p, 1)), glm::distance(from, p)};
    if (cue) t.warn = cue->windingUp(*e, &t.lit);
    targets_.push_back(t);
  }
  const vec2 screen{float(Gui::screenWidth()), float(Gui::screenHeight())};
  const float k = screen.y / 720.0f;  // sizes are authored for a 720-pixel-high screen
  hudBoxes(screen, keepOut_);
  // The enemies' floating bars keep clear of the same boxes (next frame's 3D pass reads them).
  barKeepOut_.clear();
  for (const vec4& b : keepOut_) barKeepOut_.push_back(vec4(b.x / screen.x, b.y / screen.y, b.z / screen.x, b.w / screen.y));
  HealthBar::setScreenKeepOut(barKeepOut_);
  layout(targets_, screen, Margin * k, MergeAngle, arrows_, keepOut_);

  GuiStyle text = GuiStyle::label();
  text.fontSize = 20 * k;
  text.fontStyle = ui::FontStyle::Bold;
  text.alignment = ui::TextAnchor::MiddleCenter;
  const Color outline(0.04f, 0.06f, 0.1f, 0.85f);
  const Color arrowColour = colour();
  for (const Arrow& a : arrows_) {
    const vec2 u(std::cos(a.angle), std::sin(a.angle)), n(-u.y, u.x);
    // Builds a four-point dart: the nose 24 ahead, two rear corners 12 back and 14 aside, and a
    // notch 4 back. A grow of 3 moves the nose to 29.4 and the corners to 15 and 17, which leaves
    // a rim when drawn underneath.
    auto tri = [&](float grow) {
      return std::array<vec2, 4>{a.position + u * (24 + grow * 1.8f) * k, a.position - u * (12 + grow) * k + n * (14 + grow) * k,
                                 a.position - u * (4 + grow * 0.3f) * k, a.position - u * (12 + grow) * k - n * (14 + grow) * k};
    };
    const auto back = tri(3), front = tri(0);
    Gui::DrawPolygon(back, outline);
    Gui::DrawPolygon(front, arrowColour);
    // The label sits inward of the arrow, where it never leaves the screen.
    const vec2 c = a.position - u * 44.0f * k;
    const float w = 104 * k, h = 30 * k;
    GuiStyle box = GuiStyle::box();
    box.cornerRadius = 8 * k;
    Gui::Box(GuiRect(c.x - w / 2, c.y - h / 2, w, h), {}, box);
    Gui::Label(GuiRect(c.x - w / 2, c.y - h / 2, w, h), label(a), text);
    if (a.warn) {
      // The ram warning, inward of the label along the arrow, the size of the on-screen badge.
      const float r = 20 * k, along = std::abs(u.x) * w * 0.5f + std::abs(u.y) * h * 0.5f;
      // along is how far the label box reaches in direction u, so the disc clears it at any angle.
      // Pointing right, the disc's centre is 52 + 6 + 20 = 78 units inward of the label's centre;
      // pointing down, it is 15 + 6 + 20 = 41.
      const vec2 b = c - u * (along + 6 * k + r);
      std::array<vec2, 16> disc;
      for (size_t i = 0; i < disc.size(); ++i) {
        const float t = 6.2831853f * float(i) / float(disc.size());
        disc[i] = b + vec2(std::cos(t), std::sin(t)) * r;
      }
      Gui::DrawPolygon(disc, a.lit ? Color(0.95f, 0.12f, 0.08f, 1.0f) : Color(0.55f, 0.08f, 0.06f, 0.6f));
      GuiStyle mark = text;
      mark.fontSize = 30 * k;
      Gui::Label(GuiRect(b.x - r, b.y - r, 2 * r, 2 * r), "!", mark);
    }
  }
}

void EnemyArrows::describe() {
  TypeBuilder<EnemyArrows>::component("EnemyArrows")
      .field("TargetTag", &EnemyArrows::TargetTag)
      .field("Margin", &EnemyArrows::Margin)
      .field("MergeAngle", &EnemyArrows::MergeAngle)
      .field("ArrowColor", &EnemyArrows::ArrowColor)
      .field("KeepOut", &EnemyArrows::KeepOut)
      .field("KeepOutPanels", &EnemyArrows::KeepOutPanels)
      .computed("arrowCount", [](EnemyArrows& a) { return int32_t(a.arrows().size()); })
      .computed("warnings", [](EnemyArrows& a) {
        // Counts arrows, not enemies: two ramming enemies merged into one arrow give 1.
        return int32_t(std::count_if(a.arrows().begin(), a.arrows().end(), [](const Arrow& r) { return r.warn; }));
      })
      .computed("firstLabel", [](EnemyArrows& a) { return a.arrows().empty() ? std::string() : EnemyArrows::label(a.arrows()[0]); });
}

}  // namespace iw
