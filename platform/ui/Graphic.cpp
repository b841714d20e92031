#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace iw {

void Codec<ui::Sprite>::load(ui::Sprite& v, const Json& j, LoadContext&) {
  // Null and an empty string both give a sprite without a texture; a name that finds no texture
  // throws instead.
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) detail::wrongType("texture name", j);
  v.name = j.get<std::string>();
  v.texture = v.name.empty() ? nullptr : Texture::find(v.name);
  if (!v.name.empty() && !v.texture) throw LoadError("texture '" + v.name + "' not found (looked in assets/textures)");
}

namespace ui {

Sprite Sprite::of(std::shared_ptr<Texture> t) {
  Sprite s;
  if (t) s.name = t->name;
  s.texture = std::move(t);
  return s;
}

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

namespace {

// Pixels per local unit of a laid-out rectangle (canvas scale times the transform's scale).
float pixelScale(const RectTransform& rt) {
  const mat3& m = rt.toScreen();
  // The root of the determinant is the geometric mean of the two axis scales: 2 across and 8 up
  // gives 4. The absolute value keeps it real for mirrored or y-flipping matrices.
  return std::sqrt(std::abs(m[0][0] * m[1][1] - m[0][1] * m[1][0]));
}

// Screen corners of a local rectangle, clockwise on screen from the top-left.
void corners(const RectTransform& rt, vec4 r, vec2 out[4]) {
  out[0] = rt.localToScreen({r.x, r.y + r.w});
  out[1] = rt.localToScreen({r.x + r.z, r.y + r.w});
  out[2] = rt.localToScreen({r.x + r.z, r.y});
  out[3] = rt.localToScreen({r.x, r.y});
}

vec4 aabb(const vec2 c[4]) {
  vec2 lo = c[0], hi = c[0];
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, c[i]);
    hi = glm::max(hi, c[i]);
  }
  // Packed as the minimum corner followed by the size; a rotated rectangle gets its enclosing box.
  return vec4(lo, hi - lo);
}

// uv of a local point of rectangle r, for a texture stored bottom row first.
vec2 uvIn(vec4 r, vec2 p, vec4 uvRect) {
  // In a 200x100 rectangle at the origin, point (50, 100) gives t = (0.25, 1), the top edge, where
  // v is highest.
  const vec2 t((p.x - r.x) / r.z, (p.y - r.y) / r.w);
  return vec2(uvRect.x + t.x * uvRect.z, uvRect.y + t.y * uvRect.w);
}

Color scaled(Color c, float a) { return Color(c.r, c.g, c.b, c.a * a); }

// A wedge from the centre of r, sweeping from `start` through `sweep` radians, as a fan of
// screen points with their uvs; corners are added where the sweep crosses them so the wedge
// fills the rectangle exactly. Returns the number of points (at most 80).
int radialFan(const RectTransform& rt, vec4 r, vec2 start, float sweep, float round, vec2 pts[80], vec2 uvs[80]) {
  const vec4 fullUv(0, 0, 1, 1);
  const vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
  const vec2 half(r.z * 0.5f, r.w * 0.5f);
  auto boundary = [&](vec2 d) {
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    vec2 q = d * std::min(tx, ty);
    if (round > 0 && std::abs(q.x) > half.x - round && std::abs(q.y) > half.y - round) {
      const vec2 cc((q.x < 0 ? -1.0f : 1.0f) * (half.x - round), (q.y < 0 ? -1.0f : 1.0f) * (half.y - round));
      const float b = glm::dot(d, cc);
      const float disc = b * b - glm::dot(cc, cc) + round * round;
      q = d * (b + std::sqrt(std::max(0.0f, disc)));
    }
    return centre + q;
  };
  auto side = [&](vec2 d) {
    if (std::abs(d.x) * half.y >= std::abs(d.y) * half.x) return d.x > 0 ? 1 : 3;
    return d.y > 0 ? 2 : 0;
  };
  int n = 0;
  auto add = [&](vec2 lp) {
    pts[n] = rt.localToScreen(lp);
    uvs[n] = uvIn(r, lp, fullUv);
    ++n;
  };
  add(centre);
  const int steps = 64;
  int lastSide = -1;
  for (int k = 0; k <= steps && n < 76; ++k) {
    const float a = sweep * float(k) / float(steps);
    const vec2 d(start.x * std::cos(a) - start.y * std::sin(a), start.x * std::sin(a) + start.y * std::cos(a));
    const int sd = side(d);
    if (round <= 0 && lastSide >= 0 && sd != lastSide) {
      // The corner shared by the two sides.
      const bool right = sd == 1 || lastSide == 1;
      const bool top = sd == 2 || lastSide == 2;
      add(centre + vec2(right ? half.x : -half.x, top ? half.y : -half.y));
    }
    lastSide = sd;
    add(boundary(d));
  }
  return n;
}

// The style without its fill and outline: the shadow alone.
BoxStyle shadowOnly(BoxStyle bs) {
  bs.color = Color(0, 0, 0, 0);
  bs.outlineWidth = 0;
  return bs;
}

}  // namespace

// With preserveAspect, the largest rectangle of the texture's aspect centred in r.
vec4 Image::fittedRect(vec4 r) const {
  Texture* tex = sprite.get();
  if (!tex || !preserveAspect || tex->height() <= 0 || r.w <= 0) return r;
  const float aspect = float(tex->width()) / float(tex->height());
  if (r.z / r.w > aspect) {
    const float w = r.w * aspect;
    return vec4(r.x + (r.z - w) * 0.5f, r.y, w, r.w);
  }
  const float h = r.z / aspect;
  return vec4(r.x, r.y + (r.w - h) * 0.5f, r.z, h);
}

// The generated box in screen pixels (s pixels per canvas unit); a textured image keeps only
// its shadow and rounding.
BoxStyle Image::boxStyle(float alpha, float s, Color dc) const {
  const bool textured = sprite.get() != nullptr;
  BoxStyle bs;
  bs.color = textured ? Color(0, 0, 0, 0) : dc;
  bs.gradientColor = gradientColor.a > 0 ? Color(gradientColor.r * tint_.r, gradientColor.g * tint_.g, gradientColor.b * tint_.b,
                                                 gradientColor.a * tint_.a * alpha)
                                         : Color(0, 0, 0, 0);
  bs.cornerRadius = cornerRadius * s;
  bs.outlineWidth = textured ? 0 : outlineWidth * s;
  bs.outlineColor = scaled(outlineColor, alpha * tint_.a);
  bs.shadowColor = scaled(shadowColor, alpha * tint_.a);
  bs.shadowOffset = vec2(shadowOffset.x * s, -shadowOffset.y * s);
  bs.shadowSoftness = shadowSoftness * s;
  return bs;
}

void Image::paint(Painter& p, const PaintContext& ctx) {
  RectTransform& rt = *ctx.rt;
  const vec4 r = fittedRect(rt.rect());
  vec2 c[4];
  corners(rt, r, c);
  const vec4 sr = aabb(c);
  const Color dc = drawColor(ctx.alpha);
  const float fill = type == ImageType::Filled ? fillAmount.value() : 1.0f;
  if (DrawRecord* rec = p.record(DrawRecord::Kind::Image, sr)) {
    rec->texture = sprite.get();
    rec->color = dc;
    rec->fill = fill;
    rec->source = ctx.source;
  }
  if (!p.gpu() || fill <= 0) return;
  const float s = pixelScale(rt);
  const BoxStyle bs = boxStyle(ctx.alpha, s, dc);
  // A clear fill may still carry an outline or a shadow (a ring, a frame): only a box with
  // nothing to show is skipped.
  if (dc.a <= 0 && (bs.outlineWidth <= 0 || bs.outlineColor.a <= 0) && bs.shadowColor.a <= 0) return;
  if (type == ImageType::Filled && fillMethod == FillMethod::Radial360 && fill < 1) paintRadial(p, rt, r, sr, bs, dc, fill);
  else paintRect(p, rt, r, sr, bs, dc, fill, s);
}

// A radial fill: a fan from the centre, sweeping from the origin side.
void Image::paintRadial(Painter& p, const RectTransform& rt, vec4 r, vec4 sr, const BoxStyle& bs, Color dc, float fill) {
  static const vec2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const vec2 start = starts[std::clamp(fillOrigin, 0, 3)];
  const float sweep = fill * 6.2831853f * (fillClockwise ? -1.0f : 1.0f);
  // Rounded corners round the wedge too (a fully rounded box fills as a disc).
  const float round = std::min(cornerRadius, std::min(r.z * 0.5f, r.w * 0.5f));
  vec2 pts[80];
  vec2 uvs[80];
  const int n = radialFan(rt, r, start, sweep, round, pts, uvs);
  if (bs.shadowColor.a > 0) p.box(sr, shadowOnly(bs));
  p.fan(pts, uvs, n, sprite.get(), dc);
}

// The whole rectangle, or the part a horizontal or vertical fill covers.
void Image::paintRect(Painter& p, const RectTransform& rt, vec4 r, vec4 sr, BoxStyle bs, Color dc, float fill, float s) {
  Texture* tex = sprite.get();
  const vec4 fullUv(0, 0, 1, 1);
  vec4 fr = r;  // the filled part, local
  if (type == ImageType::Filled && fill < 1) {
    if (fillMethod == FillMethod::Horizontal) {
      fr.z = r.z * fill;
      if (fillOrigin == 1) fr.x = r.x + r.z - fr.z;
    } else {
      fr.w = r.w * fill;
      if (fillOrigin == 1) fr.y = r.y + r.w - fr.w;
    }
  }
  vec2 fc[4];
  corners(rt, fr, fc);
  if (rt.rotatedOrSkewed()) {
    const vec2 uv[4] = {uvIn(r, {fr.x, fr.y + fr.w}, fullUv), uvIn(r, {fr.x + fr.z, fr.y + fr.w}, fullUv),
                        uvIn(r, {fr.x + fr.z, fr.y}, fullUv), uvIn(r, {fr.x, fr.y}, fullUv)};
    p.quad(fc, tex, uv, dc);
    return;
  }
  if (!tex) {
    if (fr == r) {
      p.box(sr, bs);
    } else {
      // The full rounded box clipped to the filled part: a bar keeps its rounded ends.
      p.box(sr, shadowOnly(bs));
      bs.shadowColor = Color(0, 0, 0, 0);
      p.pushClip(aabb(fc));
      p.box(sr, bs);
      p.popClip();
    }
    return;
  }
  if (bs.shadowColor.a > 0) p.box(sr, bs);
  const vec2 uvTl = uvIn(r, {fr.x, fr.y + fr.w}, fullUv), uvBr = uvIn(r, {fr.x + fr.z, fr.y}, fullUv);
  p.image(aabb(fc), tex, vec4(uvTl, uvBr), dc, fr == r ? cornerRadius * s : 0);
}

void RawImage::paint(Painter& p, const PaintContext& ctx) {
  RectTransform& rt = *ctx.rt;
  const vec4 r = rt.rect();
  vec2 c[4];
  corners(rt, r, c);
  const vec4 sr = aabb(c);
  const Color dc = drawColor(ctx.alpha);
  Texture* tex = texture.get();
  if (DrawRecord* rec = p.record(DrawRecord::Kind::RawImage, sr)) {
    rec->texture = tex;
    rec->color = dc;
    rec->source = ctx.source;
  }
  if (!p.gpu() || dc.a <= 0) return;
  // The uvs follow the order of corners(), clockwise from the top-left; a uvRect of (0, 0, 0.5, 1)
  // shows the left half of the texture.
  const vec2 uv[4] = {uvIn(r, {r.x, r.y + r.w}, uvRect), uvIn(r, {r.x + r.z, r.y + r.w}, uvRect),
                      uvIn(r, {r.x + r.z, r.y}, uvRect), uvIn(r, {r.x, r.y}, uvRect)};
  p.quad(c, tex, uv, dc);
}

namespace {
float g_textScale = 1.0f;
}

void setTextScale(float scale) { g_textScale = std::isfinite(scale) ? std::clamp(scale, 0.5f, 2.0f) : 1.0f; }
float textScale() { return g_textScale; }

// The largest size from `scaled` down to `base` at which the text spills out of its box no
// further than it does at its own size (which designers checked).
static float fittedSize(const Painter& p, std::string_view s, FontStyle fs, bool wrap, vec4 box, float base, float scaled) {
  if (scaled <= base || s.empty()) return scaled;
  const float maxW = wrap ? box.z : 0;
  const vec2 own = p.measure(s, base, fs, maxW);
  const float limW = std::max(box.z, own.x) + 0.5f, limH = std::max(box.w, own.y) + 0.5f;
  constexpr int kSteps = 4;
  for (int k = 0; k < kSteps; ++k) {
    const float px = scaled - (scaled - base) * float(k) / kSteps;
    const vec2 m = p.measure(s, px, fs, maxW);
    if (m.x <= limW && m.y <= limH) return px;
  }
  return base;
}

void Text::paint(Painter& p, const PaintContext& ctx) {
  RectTransform& rt = *ctx.rt;
  const vec4 sr = rt.screenRect();
  const float s = pixelScale(rt);
  const Color dc = drawColor(ctx.alpha);
  const float px = p.gpu() ? fittedSize(p, text, fontStyle, wrap, sr, fontSize * s, fontSize * s * g_textScale)
                           : fontSize * s * g_textScale;
  if (DrawRecord* rec = p.record(DrawRecord::Kind::Text, sr)) {
    rec->text = text;
    rec->color = dc;
    rec->fontSize = px;
    rec->source = ctx.source;
  }
  if (!p.gpu() || text.empty() || dc.a <= 0) return;
  TextStyle st;
  st.pixelSize = px;
  st.color = dc;
  st.alignment = alignment;
  st.fontStyle = fontStyle;
  st.wrap = wrap;
  st.lineSpacing = lineSpacing;
  st.shadow = shadow;
  st.shadowColor = shadowColor;
  st.shadowOffset = vec2(shadowOffset.x * s, -shadowOffset.y * s);
  st.outline = outline;
  st.outlineColor = outlineColor;
  st.outlineWidth = std::max(1.0f, outlineWidth * s);
  p.text(sr, text, st);
}

void Image::describe() {
  registerEnum<ImageType>({{"Simple", 0}, {"Filled", 1}});
  registerEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  auto image = TypeBuilder<Image>::component("Image");
  graphicFields(image);
  image.field("sprite", &Image::sprite)
      .field("imageType", &Image::type)  // "type" names the component in scene files
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect)
      .field("cornerRadius", &Image::cornerRadius)
      .field("gradientColor", &Image::gradientColor)
      .field("outlineWidth", &Image::outlineWidth)
      .field("outlineColor", &Image::outlineColor)
      .field("shadowColor", &Image::shadowColor)
      .field("shadowOffset", &Image::shadowOffset)
      .field("shadowSoftness", &Image::shadowSoftness);
}

void RawImage::describe() {
  auto raw = TypeBuilder<RawImage>::component("RawImage");
  graphicFields(raw);
  raw.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

void Text::describe() {
  registerEnum<TextAnchor>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                            {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  registerEnum<FontStyle>({{"Normal", 0}, {"Bold", 1}});
  auto text = TypeBuilder<Text>::component("Text");
  graphicFields(text);
  text.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("fontStyle", &Text::fontStyle)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("lineSpacing", &Text::lineSpacing)
      .field("shadow", &Text::shadow)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowOffset", &Text::shadowOffset)
      .field("outline", &Text::outline)
      .field("outlineColor", &Text::outlineColor)
      .field("outlineWidth", &Text::outlineWidth);
}

}  // namespace ui

}  // namespace iw
