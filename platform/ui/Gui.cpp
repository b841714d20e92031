/*
 * Turns immediate-mode GUI calls into painter work. The calls share one file-wide pass, which
 * beginGuiPass fills and endGuiPass clears; outside it the drawing calls return at once and Button
 * reports false. Inside it, a call first asks the painter for a draw record and then paints, so
 * headless runs still record although the painter's paint calls do nothing there.
 */
#include "platform/ui/Gui.h"

#include <algorithm>
#include <string>

#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

namespace iw {

namespace {
// The painter and the release array are borrowed, not copied, so both must stay valid until
// endGuiPass.
struct Pass {
  ui::Painter* painter = nullptr;
  const ui::detail::GuiRelease* releases = nullptr;
  int releaseCount = 0;
  vec2 hover{-1};
  bool hoverHeld = false;
};
Pass g_pass;

ui::BoxStyle boxStyleOf(const GuiStyle& s) {
  ui::BoxStyle b;
  b.color = s.background;
  b.gradientColor = s.backgroundBottom;
  b.cornerRadius = s.cornerRadius;
  return b;
}

// Wrap has to be copied explicitly: TextStyle wraps by default, GuiStyle does not.
ui::TextStyle textStyleOf(const GuiStyle& s) {
  ui::TextStyle t;
  t.pixelSize = s.fontSize;
  t.color = s.textColor;
  t.alignment = s.alignment;
  t.fontStyle = s.fontStyle;
  t.wrap = s.wordWrap;
  t.shadow = s.shadow;
  t.shadowOffset = vec2(1.5f, 1.5f);
  return t;
}

// Clamps the size at zero: a width of 20 with padding 12 gives 0, not -4, though the origin still
// moves by 12.
vec4 inset(const GuiRect& r, float p) {
  return vec4(r.x + p, r.y + p, std::max(0.0f, r.width - 2 * p), std::max(0.0f, r.height - 2 * p));
}
}  // namespace

GuiStyle GuiStyle::label() { return GuiStyle{}; }

GuiStyle GuiStyle::box() {
  GuiStyle s;
  s.background = Color(0.05f, 0.08f, 0.12f, 0.72f);
  s.cornerRadius = 8;
  s.alignment = ui::TextAnchor::UpperCenter;
  s.padding = 6;
  return s;
}

GuiStyle GuiStyle::button() {
  GuiStyle s;
  s.background = Color(0.18f, 0.52f, 0.86f, 1);
  s.backgroundBottom = Color(0.10f, 0.34f, 0.66f, 1);
  s.cornerRadius = 10;
  s.alignment = ui::TextAnchor::MiddleCenter;
  s.fontStyle = ui::FontStyle::Bold;
  s.fontSize = 20;
  return s;
}

bool Gui::active() { return g_pass.painter != nullptr; }
int Gui::screenWidth() { return Screen::width(); }
int Gui::screenHeight() { return Screen::height(); }

void Gui::DrawTexture(const GuiRect& r, Texture* texture, Color tint) {
  ui::Painter* p = g_pass.painter;
  if (!p) return;
  // A null record only means recording is off; painting goes on regardless.
  if (ui::DrawRecord* rec = p->record(ui::DrawRecord::Kind::Texture, r.toVec4())) {
    rec->texture = texture;
    rec->color = tint;
    rec->gui = true;
    if (texture) rec->text = texture->name;
  }
  // The v coordinates run from 1 at the top edge to 0 at the bottom, flipping the texture
  // vertically.
  if (texture) p->image(r.toVec4(), texture, vec4(0, 1, 1, 0), tint);
}

void Gui::DrawPolygon(std::span<const vec2> corners, Color color) {
  ui::Painter* p = g_pass.painter;
  // This check also protects the read of corners[0] below from an empty span.
  if (!p || corners.size() < 3) return;
  vec2 lo = corners[0], hi = corners[0];
  for (vec2 c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  // Corners (10,20), (30,20), (20,50) are recorded as x 10, y 20, width 20, height 30.
  if (ui::DrawRecord* rec = p->record(ui::DrawRecord::Kind::Box, vec4(lo, hi - lo))) {
    rec->text = "polygon";
    rec->color = color;
    rec->gui = true;
  }
  // Null uvs are fine because fan reads them only when there is a texture. Triangles all share
  // corner 0, hence the need for a convex shape.
  p->fan(corners.data(), nullptr, int(corners.size()), nullptr, color);
}

void Gui::Label(const GuiRect& r, std::string_view text, const GuiStyle& style) {
  ui::Painter* p = g_pass.painter;
  if (!p) return;
  if (ui::DrawRecord* rec = p->record(ui::DrawRecord::Kind::Label, r.toVec4())) {
    rec->text = std::string(text);
    rec->color = style.textColor;
    rec->fontSize = style.fontSize;
    rec->gui = true;
  }
  p->text(r.toVec4(), text, textStyleOf(style));
}

void Gui::Box(const GuiRect& r, std::string_view text, const GuiStyle& style) {
  ui::Painter* p = g_pass.painter;
  if (!p) return;
  if (ui::DrawRecord* rec = p->record(ui::DrawRecord::Kind::Box, r.toVec4())) {
    rec->text = std::string(text);
    rec->color = style.background;
    rec->fontSize = style.fontSize;
    rec->gui = true;
  }
  p->box(r.toVec4(), boxStyleOf(style));
  if (!text.empty()) p->text(inset(r, style.padding), text, textStyleOf(style));
}

bool Gui::Button(const GuiRect& r, std::string_view text, const GuiStyle& style) {
  ui::Painter* p = g_pass.painter;
  if (!p) return false;
  bool clicked = false;
  // Both ends of the press must lie inside, so a drag that starts or finishes elsewhere is no
  // click.
  for (int i = 0; i < g_pass.releaseCount; ++i)
    if (r.contains(g_pass.releases[i].position) && r.contains(g_pass.releases[i].pressPosition)) clicked = true;
  if (ui::DrawRecord* rec = p->record(ui::DrawRecord::Kind::Button, r.toVec4())) {
    rec->text = std::string(text);
    // Taken from the caller's style before hover shading, so the record doesn't vary with the
    // pointer.
    rec->color = style.background;
    rec->fontSize = style.fontSize;
    rec->gui = true;
  }
  GuiStyle s = style;
  if (r.contains(g_pass.hover)) {
    // Darkens while held, brightens otherwise: 0.86 becomes about 0.96, and 0.95 is capped at 1.
    // Alpha is kept, so an absent gradient stays absent.
    const float k = g_pass.hoverHeld ? 0.78f : 1.12f;
    auto shade = [k](Color c) { return Color(std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a); };
    s.background = shade(s.background);
    s.backgroundBottom = shade(s.backgroundBottom);
  }
  ui::BoxStyle b = boxStyleOf(s);
  b.shadowColor = Color(0, 0, 0, 0.35f);
  b.shadowOffset = vec2(0, 3);
  b.shadowSoftness = 6;
  p->box(r.toVec4(), b);
  p->text(inset(r, s.padding), text, textStyleOf(s));
  return clicked;
}

namespace ui::detail {
void beginGuiPass(Painter* p, const GuiRelease* releases, int count, vec2 hover, bool hoverHeld) {
  g_pass = Pass{p, releases, count, hover, hoverHeld};
}
// Resetting drops the borrowed pointers and makes active() false.
void endGuiPass() { g_pass = Pass{}; }
}  // namespace ui::detail

}  // namespace iw
