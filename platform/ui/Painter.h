#pragma once
// The 2D painter under the widgets and the GUI pass. With a GPU it paints through Dear ImGui's
// draw lists (rounded boxes, gradients, soft shadows, DejaVu Sans text); headless it paints
// nothing. Either way it can keep a list of what was drawn, for tests and automation.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace iw {
class Texture;
class Entity;
}  // namespace iw

namespace iw::ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

// One thing drawn this frame. Rectangles are GUI pixels: x, y of the top-left corner, width,
// height.
struct DrawRecord {
  enum class Kind { Image, RawImage, Text, Texture, Label, Box, Button };
  Kind kind = Kind::Image;
  vec4 rect{0};
  std::string text;
  Texture* texture = nullptr;
  Color color;
  float fontSize = 0;   // pixels
  float fill = 1;       // an image's fill amount
  bool gui = false;     // drawn by a GUI-pass hook (immediate mode) rather than a widget
  const Entity* source = nullptr;  // the widget's entity; valid until the next frame
};

struct TextStyle {
  float pixelSize = 16;
  Color color{1, 1, 1, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  bool wrap = true;
  float lineSpacing = 1;
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.6f};
  vec2 shadowOffset{1.5f, 1.5f};  // pixels, y down
  bool outline = false;
  Color outlineColor{0, 0, 0, 0.85f};
  float outlineWidth = 1.5f;      // pixels
};

struct BoxStyle {
  Color color{1, 1, 1, 1};
  Color gradientColor{0, 0, 0, 0};  // alpha > 0: the colour at the bottom edge
  float cornerRadius = 0;           // pixels
  float outlineWidth = 0;           // pixels
  Color outlineColor{0, 0, 0, 0};
  Color shadowColor{0, 0, 0, 0};
  vec2 shadowOffset{0, 4};          // pixels, y down
  float shadowSoftness = 8;         // pixels
};

class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Opens Dear ImGui's SDL2 and GL ES 3 backends on this window and builds the font atlas.
  // Without it (headless) every paint call only records.
  bool initGpu(void* sdlWindow, void* glContext);
  bool gpu() const { return gpu_; }
  // Between beginFrame and endFrame the draw calls below paint; endFrame submits to GL.
  void beginFrame(int width, int height, float dt, vec2 mouseGui, const bool mouseDown[3], vec2 wheel);
  void endFrame();

  // ---- records ----
  bool recording = true;
  std::vector<DrawRecord>& records() { return records_; }
  DrawRecord* record(DrawRecord::Kind k, vec4 rect);  // null when not recording

  // ---- drawing, GUI pixels ----
  void pushClip(vec4 rect);  // intersected with the current clip
  void popClip();
  vec4 clip() const;         // current clip (w < 0: none)
  void box(vec4 rect, const BoxStyle& s);
  // Any quad (p0..p3 clockwise on screen from the top-left); untextured when tex is null.
  void quad(const vec2 p[4], Texture* tex, const vec2 uv[4], Color c);
  void image(vec4 rect, Texture* tex, vec4 uv, Color c, float cornerRadius = 0);
  // A triangle fan (centre first), for radial fills. Points and uvs in the same order.
  void fan(const vec2* pts, const vec2* uvs, int n, Texture* tex, Color c);
  void text(vec4 rect, std::string_view s, const TextStyle& st);
  // Size of a text at this pixel size (zero headless), without wrapping unless maxWidth > 0.
  vec2 measure(std::string_view s, float pixelSize, FontStyle fs = FontStyle::Normal, float maxWidth = 0) const;

 private:
  void compactFontTexture();
  void forgetGlBackend();
  bool ensureGlBackend();  // after a lost GL context, the backend's objects are made again

  struct Impl;
  Impl* impl_;
  bool gpu_ = false;
  bool inFrame_ = false;
  std::vector<DrawRecord> records_;
  std::vector<std::string> spareTexts_;  // text buffers of earlier records, reused
  std::vector<vec4> clips_;
};

}  // namespace iw::ui
