#pragma once
// The SDL window with its OpenGL ES 3.0 context. Works on a desktop, under Xvfb and with
// SDL_VIDEODRIVER=offscreen (EGL, software rasteriser). A headless run creates no Window.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace iw {

struct WindowOptions {
  std::string title = "Ironwake";
  int width = 1280;   // window size in points
  int height = 720;
  bool fullscreen = false;  // desktop fullscreen
  bool resizable = true;
  bool vsync = true;
  bool highDpi = true;
  bool hidden = false;      // tests and screenshots need no visible window
  int msaaSamples = 0;      // samples of the default framebuffer (0 = none)
};

class Window {
 public:
  // Initialises SDL video, opens the window and makes its context current. Returns null with
  // `error` filled when no window or no GL ES 3 context can be had.
  static std::unique_ptr<Window> create(const WindowOptions& o, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Presents the frame. Call once per frame after every system (and the UI) has drawn and
  // after any screenshot has been read back. When vsync is off (or unavailable) it sleeps so
  // the frame rate does not exceed FramePacing::targetFrameRate().
  void swap();

  // Drawable size in pixels (what the renderer uses), and the window size in points.
  int width() const { return drawW_; }
  int height() const { return drawH_; }
  int windowWidth() const { return winW_; }
  int windowHeight() const { return winH_; }
  float pixelRatio() const { return winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f; }
  // Re-reads the sizes (after a resize event); the render system calls it every frame.
  void refreshSize();

  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // False when the driver refused the swap interval; the frame limiter then paces frames.
  bool setVsync(bool on);
  bool vsync() const { return vsync_; }
  void setTitle(const std::string& t);

  // For the GUI backend (ImGui's SDL2 + OpenGL3 backends).
  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  // "OpenGL ES 3.2 Mesa ..." and the renderer name, for logs.
  std::string glDescription() const;

  // Drops the GL context and makes a new one on the same window, releasing nothing first (as
  // a phone does when the app goes to the background). Every GPU object is made again from its
  // CPU copy at its next use. False (with the reason) when no new context could be had.
  bool loseContext(std::string* error = nullptr);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
  bool fullscreen_ = false;
  bool vsync_ = false;
  double lastSwap_ = 0;  // seconds, for the frame limiter
  int msaaSamples_ = 0;  // asked for at creation; a new context asks for the same
};

// True while a GL context made by a Window is alive on this thread; without it every GPU
// call of the renderer is skipped (headless).
bool gpuAvailable();
// Counts the GL contexts made so far; a change means every GPU object made before is gone.
uint64_t gpuGeneration();

}  // namespace iw
