#pragma once
// Size of the drawable the game renders to, in pixels (the window's framebuffer, or the
// headless size). The render system updates it at the start of every frame.
namespace iw {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Drawable pixels per window point (2 on a high-DPI display).
  static float pixelRatio() { return pixelRatio_; }
  static float dpi() { return 96.0f * pixelRatio_; }
  static void setSize(int w, int h, float pixelRatio = 1.0f) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
    pixelRatio_ = pixelRatio > 0 ? pixelRatio : 1.0f;
  }

 private:
  static inline int width_ = 1280;
  static inline int height_ = 720;
  static inline float pixelRatio_ = 1.0f;
};

}  // namespace iw
