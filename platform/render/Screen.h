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
  // Insets in pixels (left, top, right, bottom) that a notch or rounded corners cover; menus and
  // the HUD lay out inside what is left. Insets that would leave less than half the screen are
  // ignored.
  static void setSafeInsets(float left, float top, float right, float bottom) {
    auto ok = [](float v) { return v >= 0 && v < 1e5f; };
    if (!ok(left) || !ok(top) || !ok(right) || !ok(bottom)) left = top = right = bottom = 0;
    insets_[0] = left, insets_[1] = top, insets_[2] = right, insets_[3] = bottom;
  }
  // The safe rectangle in GUI pixels (top-left origin): x, y, width, height.
  static void safeRect(float out[4]) {
    float l = insets_[0], t = insets_[1], r = insets_[2], b = insets_[3];
    if (l + r > width_ * 0.5f) l = r = 0;
    if (t + b > height_ * 0.5f) t = b = 0;
    out[0] = l, out[1] = t, out[2] = float(width_) - l - r, out[3] = float(height_) - t - b;
  }

 private:
  static inline int width_ = 1280;
  static inline int height_ = 720;
  static inline float pixelRatio_ = 1.0f;
  static inline float insets_[4] = {0, 0, 0, 0};
};

}  // namespace iw
