#pragma once
// The immediate-mode drawing layer for components' GUI-pass hooks (Component::onGui).
// Coordinates are GUI pixels: origin at the top-left of the screen, y down. Calls made outside a
// GUI pass are ignored. Headless runs draw nothing but record every call (UiSystem::drawRecords).
//
//   void TargetMarker::onGui() {
//     Gui::DrawTexture(GuiRect(x - w / 2, Screen::height() - y - h, w, h), lockOnTexture.get());
//     Gui::Label(GuiRect(x + 40, Screen::height() - y, 200, 30), name + " 12m.");
//   }
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/Painter.h"

namespace iw {

class Texture;

struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
  GuiRect() = default;
  GuiRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  bool contains(vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  vec4 toVec4() const { return {x, y, width, height}; }
};

struct GuiStyle {
  float fontSize = 16;  // pixels
  Color textColor{1, 1, 1, 1};
  ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
  ui::FontStyle fontStyle = ui::FontStyle::Normal;
  bool wordWrap = false;
  bool shadow = true;
  Color background{0, 0, 0, 0};  // box and button fill
  Color backgroundBottom{0, 0, 0, 0};  // alpha > 0: vertical gradient to this
  float cornerRadius = 0;
  float padding = 4;

  static GuiStyle label();
  static GuiStyle box();
  static GuiStyle button();
};

class Gui {
 public:
  // Stretched to the rectangle; a null texture draws nothing (still recorded).
  static void DrawTexture(const GuiRect& r, Texture* texture, Color tint = Color(1, 1, 1, 1));
  static void DrawTexture(const GuiRect& r, const std::shared_ptr<Texture>& texture, Color tint = Color(1, 1, 1, 1)) {
    DrawTexture(r, texture.get(), tint);
  }
  // A filled convex polygon (corners in order, GUI pixels); recorded as a Box over its bounds with
  // the text "polygon".
  static void DrawPolygon(std::span<const vec2> corners, Color color);
  static void Label(const GuiRect& r, std::string_view text) { Label(r, text, GuiStyle::label()); }
  static void Label(const GuiRect& r, std::string_view text, const GuiStyle& style);
  static void Box(const GuiRect& r, std::string_view text = {}) { Box(r, text, GuiStyle::box()); }
  static void Box(const GuiRect& r, std::string_view text, const GuiStyle& style);
  // True on the frame a press that began inside the rectangle is released inside it.
  static bool Button(const GuiRect& r, std::string_view text) { return Button(r, text, GuiStyle::button()); }
  static bool Button(const GuiRect& r, std::string_view text, const GuiStyle& style);

  static int screenWidth();
  static int screenHeight();
  // Inside a GUI pass: the calls above draw.
  static bool active();
};

namespace ui::detail {
// The UI system opens and closes the GUI pass.
struct GuiRelease {
  vec2 position;
  vec2 pressPosition;
};
void beginGuiPass(Painter* p, const GuiRelease* releases, int count, vec2 hover, bool hoverHeld);
void endGuiPass();
}  // namespace ui::detail

}  // namespace iw
