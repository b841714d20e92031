#pragma once
// Widgets that draw: images, raw images and texts, and the rectangle mask that clips a subtree.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Painter.h"

namespace iw {
class Texture;
}

namespace iw::ui {

class RectTransform;

// A float that always stays within 0..1 (NaN reads as 0), however it is written.
class Clamped01 {
 public:
  Clamped01(float v = 0) : v_(clampValue(v)) {}
  Clamped01& operator=(float v) {
    v_ = clampValue(v);
    return *this;
  }
  Clamped01& operator+=(float d) { return *this = v_ + d; }
  Clamped01& operator-=(float d) { return *this = v_ - d; }
  operator float() const { return v_; }
  float value() const { return v_; }

 private:
  static float clampValue(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }  // NaN fails both tests
  float v_;
};

// A picture for a widget: a texture by name ("ui/button" is assets/textures/ui/button.png, or a
// built-in such as "white"), resolved when the scene loads.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Texture* get() const { return texture.get(); }
  explicit operator bool() const { return texture != nullptr; }
  static Sprite of(std::shared_ptr<Texture> t);
};

// Everything a graphic needs to paint itself.
struct PaintContext {
  RectTransform* rt = nullptr;
  float alpha = 1;        // canvas-group fade
  float scale = 1;        // canvas units -> pixels
  const Entity* source = nullptr;
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  // Takes part in hit-testing (an invisible one still catches the pointer).
  bool raycastTarget = true;

  // The state tint a button or toggle lays over `color` (not saved, not a field).
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  Color drawColor(float alpha) const {
    return Color(color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha);
  }
  RectTransform* rectTransform() const;
  virtual void paint(Painter& p, const PaintContext& ctx) = 0;

 protected:
  Color tint_{1, 1, 1, 1};
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A picture or, without one, a generated box: rounded corners, vertical gradient, outline and
// a soft drop shadow (sizes in canvas units).
class Image : public Graphic {
 public:
  static void describe();  // registers this type, its fields and its operations
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int32_t fillOrigin = 0;
  Clamped01 fillAmount{1};
  bool fillClockwise = true;
  bool preserveAspect = false;

  float cornerRadius = 0;
  Color gradientColor{0, 0, 0, 0};
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 0.35f};
  Color shadowColor{0, 0, 0, 0};
  vec2 shadowOffset{0, -4};
  float shadowSoftness = 10;

  void setFillAmount(float f) { fillAmount = f; }
  void paint(Painter& p, const PaintContext& ctx) override;

 private:
  vec4 fittedRect(vec4 r) const;
  BoxStyle boxStyle(float alpha, float s, Color dc) const;
  void paintRadial(Painter& p, const RectTransform& rt, vec4 r, vec4 screenRect, const BoxStyle& bs, Color dc, float fill);
  void paintRect(Painter& p, const RectTransform& rt, vec4 r, vec4 screenRect, BoxStyle bs, Color dc, float fill, float s);
};

// A texture with an explicit uv rectangle (x, y, width, height in 0..1, y up).
class RawImage : public Graphic {
 public:
  static void describe();  // registers this type, its fields and its operations
  Sprite texture;
  vec4 uvRect{0, 0, 1, 1};
  void paint(Painter& p, const PaintContext& ctx) override;
};

// The player's text size for every canvas text: 1 normal, kLargeTextScale large. A scaled text
// shrinks back toward its own size where the larger one would leave its box.
inline constexpr float kLargeTextScale = 1.25f;
void setTextScale(float scale);
float textScale();

class Text : public Graphic {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::string text;
  float fontSize = 14;  // canvas units
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
  bool shadow = true;
  Color shadowColor{0, 0, 0, 0.55f};
  vec2 shadowOffset{1.5f, -1.5f};  // canvas units, y up
  bool outline = false;
  Color outlineColor{0, 0, 0, 0.85f};
  float outlineWidth = 1.5f;

  void setText(std::string s) { text = std::move(s); }
  const std::string& getText() const { return text; }
  void paint(Painter& p, const PaintContext& ctx) override;
};

// Clips the drawing and the hit-testing of its subtree to its own rectangle.
class RectMask2D : public Component {};

}  // namespace iw::ui

namespace iw {
template <>
struct Codec<ui::Clamped01> {
  static constexpr const char* name = "fraction";
  static void load(ui::Clamped01& v, const Json& j, LoadContext&) {
    if (!j.is_number()) detail::wrongType("number", j);
    v = j.get<float>();
  }
  static void copy(ui::Clamped01& d, const ui::Clamped01& s, const CloneMap&) { d = s; }
  static Value view(const ui::Clamped01& v) { return Value::of(v.value()); }
};

template <>
struct Codec<ui::Sprite> {
  static constexpr const char* name = "sprite";
  // A texture name; a missing texture fails the load.
  static void load(ui::Sprite& v, const Json& j, LoadContext&);
  static void copy(ui::Sprite& d, const ui::Sprite& s, const CloneMap&) { d = s; }
  static Value view(const ui::Sprite& v) { return v.texture ? Value::of(v.name) : Value::none(); }
};
}  // namespace iw
